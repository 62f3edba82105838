#include "engines/engine_for.h"

#include "engines/chat_completion_client.h"
#include "engines/server_supervisor.h"

#include <QCoreApplication>

namespace velkarion::engines {

namespace {

// A free coroutine so its state lives in its own frame, not in a lambda that may be gone.
QCoro::Task<GenerationResult> runLane(ServerSupervisor *supervisor, const core::AppConfig *config,
                                      core::Lane lane, ChatPrompt prompt, CancelToken token,
                                      TextCallback onText)
{
    ServerSupervisor::LaneUse use;
    // Twice at most: a server another process started may end just as we come to use it; the
    // lane is then started again here.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool ready = co_await supervisor->waitUntilReady(lane.modelTag, token);
        token.throwIfCancelled();
        if (!ready)
            throw core::UserError(notReadyMessage(supervisor->statusOf(lane.modelTag)));
        use = supervisor->useLane(lane);
        if (!use.serverGone)
            break;
        supervisor->restartLane(lane);
    }
    if (use.serverGone)
        throw core::UserError(notReadyMessage(supervisor->statusOf(lane.modelTag)));
    const std::unique_ptr<Engine> engine = clientFor(supervisor->effectiveLane(lane), *config, serverKey());
    GenerationResult result = co_await engine->complete(std::move(prompt), std::move(token), std::move(onText));
    co_return result;
}

} // namespace

QString notReadyMessage(const std::optional<QString> &status)
{
    const QString now = status.value_or(QString());
    if (now == QLatin1String(status::kModelMissing))
        return QCoreApplication::translate("Velkarion", "AI model files are missing. Check the installation location.");
    if (now == QLatin1String(status::kServerMissing))
        return QCoreApplication::translate("Velkarion", "The AI runtime is missing. Reinstall the AI runtime.");
    if (now == QLatin1String(status::kStopped))
        return QCoreApplication::translate("Velkarion", "Local AI is stopped. Start it again to continue.");
    return QCoreApplication::translate("Velkarion", "Local AI could not start. Please restart the app.");
}

LaneEngine engineFor(ServerSupervisor &supervisor, const core::AppConfig &config, const core::Lane &lane)
{
    return [supervisor = &supervisor, config = &config, lane](ChatPrompt prompt, CancelToken token,
                                                              TextCallback onText) {
        return runLane(supervisor, config, lane, std::move(prompt), std::move(token), std::move(onText));
    };
}

LaneEngineFactory engineFactory(ServerSupervisor &supervisor, const core::AppConfig &config)
{
    return [&supervisor, &config](const core::Lane &lane) { return engineFor(supervisor, config, lane); };
}

} // namespace velkarion::engines
