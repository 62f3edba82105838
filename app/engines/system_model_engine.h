#pragma once

#include "engines/engine.h"

namespace velkarion::engines {

// The texts of the system model's own failures.
inline constexpr char kSystemModelTimedOut[] = "system model timed out";
inline constexpr char kSystemModelError[] = "system model error";
inline constexpr char kEmptyResponse[] = "empty response";
inline constexpr char kNoSystemModelBridge[] = "no system model bridge on this platform";

// The platform's own language model, reached through the installed SystemModelChannel. One
// completion at a time per engine object, any number of engines at once: each completion has its
// own request id on the shared event stream. Lives on the UI thread; never throws.
class SystemModelEngine final : public Engine
{
public:
    explicit SystemModelEngine(qint64 maxTokens)
        : m_maxTokens(maxTokens)
    {
    }

    // One streamed answer, limited by EngineTimings::systemModel (120 s) from the `respond` call.
    QCoro::Task<GenerationResult> complete(
        ChatPrompt prompt, CancelToken token, TextCallback onText) override;
    // Unavailable with reason `not_supported` when the platform has no handler or gives no
    // answer; a channel error becomes its code as the reason and its message as the detail.
    QCoro::Task<EngineAvailability> checkAvailability() override;

    // 8 random bytes as 16 lower-case hexadecimal digits.
    static QString makeRequestId();

private:
    qint64 m_maxTokens = 0;
};

} // namespace velkarion::engines
