#pragma once

#include "core/json.h"
#include "engines/cancel_token.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace velkarion::engines {

// The texts a caller compares errors against.
inline constexpr char kCancelledError[] = "cancelled";
inline constexpr char kTooLongError[] = "too_long";
inline constexpr char kTimeoutError[] = "TimeoutException: response timed out";

struct ChatPrompt
{
    QString system;
    QString user;
};

// The outcome of one lane's model call or calls. Engines fill text, error, finishReason,
// truncated, firstTokenMs and totalMs; the pipeline completes the rest.
struct GenerationResult
{
    QString text;
    std::optional<QString> error;
    std::optional<QString> finishReason;
    bool refused = false;
    std::optional<QString> refusalReason;
    bool truncated = false;
    std::optional<QString> layoutStatus;
    QStringList missingTerms;
    std::optional<qint64> firstTokenMs; // from the start of the call to the first fragment
    qint64 totalMs = 0;
    core::Json attempts = core::Json::array();
    core::Json segments = core::Json::array();
    core::Json corrections = core::Json::array();
};

class EngineAvailability
{
public:
    static EngineAvailability available() { return {}; }
    static EngineAvailability unavailable(QString reason, std::optional<QString> detail = std::nullopt);

    bool isAvailable() const { return m_available; }
    const QString &reason() const { return m_reason; }
    const std::optional<QString> &detail() const { return m_detail; }
    // "available", or the reason followed by " (detail)" when there is a detail.
    QString displayText() const;

private:
    bool m_available = true;
    QString m_reason;
    std::optional<QString> m_detail;
};

using TextCallback = std::function<void(const QString &fragment)>;

// One way of reaching a model. complete() never throws: failures come back as result.error.
class Engine
{
public:
    virtual ~Engine() = default;
    virtual QCoro::Task<GenerationResult> complete(ChatPrompt prompt, CancelToken token,
                                                   TextCallback onText) = 0;
    virtual QCoro::Task<EngineAvailability> checkAvailability() = 0;
};

} // namespace velkarion::engines
