#include "engines/system_model_engine.h"

namespace velkarion::engines {

namespace {

EngineAvailability noBridge()
{
    return EngineAvailability::unavailable(QStringLiteral("not_supported"),
                                           QStringLiteral("no system model bridge on this platform"));
}

} // namespace

QCoro::Task<GenerationResult> SystemModelEngine::complete(ChatPrompt, CancelToken token, TextCallback)
{
    GenerationResult result;
    result.error = token.isCancelled() ? QString::fromLatin1(kCancelledError) : noBridge().displayText();
    co_return result;
}

QCoro::Task<EngineAvailability> SystemModelEngine::checkAvailability() { co_return noBridge(); }

} // namespace velkarion::engines
