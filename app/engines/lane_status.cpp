/*
 * Translates the supervisor's plain status texts and the results of a generation into what the
 * user reads. fromText() splits a published text into a state and a detail, and the functions that
 * describe a lane work from that pair, so a new status text has to be taught to fromText() before
 * they can tell it apart. logLaneFailures() uses the same parser to decide which status changes
 * are worth a log entry.
 */
#include "engines/lane_status.h"

#include "core/expand_home.h"
#include "engines/engine.h"
#include "engines/logging.h"
#include "engines/server_supervisor.h"

#include <QCoreApplication>
#include <QHash>

#include <memory>

namespace velkarion::engines {

namespace {

// Looks the text up in one fixed translation context; a text without an entry there comes back
// unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("Velkarion", text);
}

// The rest of `text` after `prefix`, when it starts with it.
std::optional<QString> after(const QString &text, QLatin1String prefix)
{
    if (!text.startsWith(prefix))
        return std::nullopt;
    return text.mid(prefix.size());
}

} // namespace

LaneStatus LaneStatus::fromText(const std::optional<QString> &text)
{
    struct Fixed
    {
        const char *text;
        LaneState state;
    };
    static constexpr Fixed fixed[] = {
        { status::kChecking, LaneState::Checking },
        { status::kStarting, LaneState::Starting },
        { status::kReady, LaneState::Ready },
        { status::kExternal, LaneState::Connected },
        { status::kStopped, LaneState::Stopped },
        { status::kModelMissing, LaneState::ModelMissing },
        { status::kServerMissing, LaneState::ServerMissing },
        { status::kLoadTimedOut, LaneState::LoadTimedOut },
    };
    // An empty text counts as no text and gives the default state.
    if (!text || text->isEmpty())
        return {};
    // These texts must match as a whole and carry no detail. The texts with a variable part are
    // recognised by their prefix further down.
    for (const Fixed &entry : fixed) {
        if (*text == QLatin1String(entry.text))
            return { entry.state, {} };
    }
    // The closing bracket belongs to the wording and not to the detail: "Model start failed (GPU
    // layers 32)" leaves "32)" behind the prefix, and the detail becomes "32". A text that lacks
    // the bracket keeps its whole rest.
    if (auto rest = after(*text, QLatin1String("Model start failed (GPU layers ")))
        return { LaneState::StartFailed, rest->chopped(rest->endsWith(u')') ? 1 : 0) };
    if (auto rest = after(*text, QLatin1String("Could not start model: ")))
        return { LaneState::CouldNotStart, *rest };
    if (auto rest = after(*text, QLatin1String("exited (")))
        return { LaneState::Exited, rest->chopped(rest->endsWith(u')') ? 1 : 0) };
    if (auto rest = after(*text, QLatin1String("unavailable: ")))
        return { LaneState::Unavailable, *rest };
    // A text this build does not know still says the start did not work.
    return { LaneState::CouldNotStart, *text };
}

bool LaneStatus::failed() const
{
    // Names the states that are not failures, so a state added to the enum later counts as failed
    // until it is listed here.
    switch (state) {
    case LaneState::Checking:
    case LaneState::Starting:
    case LaneState::Ready:
    case LaneState::Connected:
    case LaneState::Stopped:
        return false;
    default:
        return true;
    }
}

// StartFailed, CouldNotStart and Exited are put together untranslated, in the wording that
// fromText() takes apart. An unknown text "abc" was parsed as CouldNotStart with itself as the
// detail, so it is shown as "Could not start model: abc".
QString laneStatusText(const LaneStatus &status)
{
    switch (status.state) {
    case LaneState::Checking:
        return tr("checking");
    case LaneState::Starting:
        return tr("starting");
    case LaneState::Ready:
        return tr("ready");
    case LaneState::Connected:
        return tr("connected");
    case LaneState::Stopped:
        return tr("stopped");
    case LaneState::ModelMissing:
        return tr("Model file missing");
    case LaneState::ServerMissing:
        return tr("Server file missing");
    case LaneState::LoadTimedOut:
        return tr("Model loading timed out");
    case LaneState::StartFailed:
        return QStringLiteral("Model start failed (GPU layers %1)").arg(status.detail);
    case LaneState::CouldNotStart:
        return QStringLiteral("Could not start model: ") + status.detail;
    case LaneState::Exited:
        return QStringLiteral("exited (%1)").arg(status.detail);
    case LaneState::Unavailable:
        return tr("unavailable") + QStringLiteral(": ") + status.detail;
    }
    return {};
}

QString laneDisplayName(const core::AppConfig &config, const core::Lane &lane)
{
    if (!config.blind)
        return lane.modelTag;
    // The first lane has position 0 and becomes "Model 1", the third becomes "Model 3". A lane
    // that is not in the list gives -1 and is also shown as "Model 1".
    const qsizetype position = config.lanes.indexOf(lane);
    return tr("Model") + QLatin1Char(' ') + QString::number(position < 0 ? 1 : position + 1);
}

QString notReadyMessage(const core::AppConfig &config, const core::Lane &lane,
                        const LaneStatus &status)
{
    QString message;
    QString detail;
    switch (status.state) {
    case LaneState::ModelMissing:
        message = tr("AI model files are missing. Check the installation location.");
        detail = core::expandHome(lane.engine.modelPath);
        break;
    case LaneState::ServerMissing:
        message = tr("The AI runtime is missing. Reinstall the AI runtime.");
        break;
    case LaneState::Stopped:
        message = tr("Local AI is stopped. Start it again to continue.");
        break;
    case LaneState::Unavailable:
        if (lane.engine.kind == core::EngineKind::System) {
            message = tr("The system model is not available on this device.");
        } else {
            message = tr("The AI service did not answer. Check its address and that it is running.");
            detail = lane.engine.baseUrl;
        }
        break;
    // States that are no failure, such as Starting, end up here as well; they get the general
    // message without a detail line.
    default:
        message = tr("Local AI could not start. Please restart the app.");
        // Which of the ways a start can end, as the server list says it.
        if (status.failed())
            detail = laneStatusText(status);
        break;
    }
    // A blind lane is not named: its card (or block) already is the lane, and "Model n" counts
    // the configured order, which the shuffled results do not follow.
    QString text = config.blind ? message : lane.modelTag + QStringLiteral(": ") + message;
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    return text;
}

QString errorMessage(const QString &error)
{
    if (error == QLatin1String(kCancelledError))
        return tr("Stopped.");
    if (error == QLatin1String(kTooLongError))
        return tr("This text is too long for the local AI. Try a shorter part.");
    if (error == QLatin1String(kTimeoutError))
        return tr("The local AI took too long to answer. Try again.");
    return error;
}

QString failureMessage(const GenerationResult &result)
{
    // An error takes precedence when a result carries both an error and a refusal.
    if (result.error)
        return errorMessage(*result.error);
    if (!result.refused)
        return {};
    QString line = tr("The model declined this text");
    // The reason is optional and may be empty; without this test the line could end in a pair of
    // empty brackets.
    if (result.refusalReason && !result.refusalReason->isEmpty())
        line += QStringLiteral(" (") + *result.refusalReason + QLatin1Char(')');
    return line;
}

void logLaneFailures(ServerSupervisor &supervisor, core::AppLog log)
{
    // The supervisor repeats a lane's final status once more; one entry per change is enough.
    auto last = std::make_shared<QHash<QString, QString>>();
    // The map outlives this function because the connected lambda shares it. With the supervisor
    // as context, the connection and the map go when the supervisor does.
    QObject::connect(&supervisor, &ServerSupervisor::statusChanged, &supervisor,
                     [log, last](const QString &tag, const QString &text) {
                         // Every text is remembered, including those that are not logged. So
                         // "ready", "starting", "ready" writes two entries, while "ready", "ready"
                         // writes one.
                         const QString before = last->value(tag);
                         last->insert(tag, text);
                         if (text == before)
                             return;
                         if (ServerSupervisor::isReadyStatus(text)) {
                             log.write(QStringLiteral("server"), tag + QStringLiteral(": ") + text);
                             return;
                         }
                         // Passing states and an ordinary stop are left out of the log.
                         if (!LaneStatus::fromText(text).failed())
                             return;
                         log.write(QStringLiteral("server"), tag + QStringLiteral(": ") + text);
                         qCInfo(lcEngines) << "lane" << tag << "failed:" << text;
                     });
}

} // namespace velkarion::engines
