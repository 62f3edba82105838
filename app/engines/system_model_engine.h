#pragma once

#include "engines/engine.h"

namespace velkarion::engines {

// The platform's built-in language model. No platform we ship on offers one to us, so the engine
// reports itself unavailable and every completion fails with that reason.
class SystemModelEngine final : public Engine
{
public:
    explicit SystemModelEngine(qint64 maxTokens)
        : m_maxTokens(maxTokens)
    {
    }

    QCoro::Task<GenerationResult> complete(ChatPrompt prompt, CancelToken token,
                                           TextCallback onText) override;
    QCoro::Task<EngineAvailability> checkAvailability() override;

private:
    qint64 m_maxTokens = 0;
};

} // namespace velkarion::engines
