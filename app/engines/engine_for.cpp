#include "engines/engine_for.h"

#include "engines/chat_completion_client.h"
#include "engines/lane_status.h"
#include "engines/server_supervisor.h"

namespace velkarion::engines {

namespace {

// A free coroutine so its state lives in its own frame, not in a lambda that may be gone.
QCoro::Task<GenerationResult> runLane(ServerSupervisor *supervisor, const core::AppConfig *config,
                                      core::Lane lane, ChatPrompt prompt, CancelToken token,
                                      TextCallback onText)
{
    // A lane that cannot serve, or a cancel while waiting, is an error like any other.
    const auto failed = [&]() {
        GenerationResult result;
        result.error = token.isCancelled()
            ? QString::fromLatin1(kCancelledError)
            : notReadyMessage(*config, lane, LaneStatus::fromText(supervisor->statusOf(lane.modelTag)));
        return result;
    };
    ServerSupervisor::LaneUse use;
    // Twice at most: a server another process started may end just as we come to use it; the
    // lane is then started again here.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool ready = co_await supervisor->waitUntilReady(lane.modelTag, token);
        if (token.isCancelled() || !ready)
            co_return failed();
        use = supervisor->useLane(lane);
        if (!use.serverGone)
            break;
        supervisor->restartLane(lane);
    }
    if (use.serverGone)
        co_return failed();
    const std::unique_ptr<Engine> engine = clientFor(supervisor->effectiveLane(lane), *config, serverKey());
    GenerationResult result = co_await engine->complete(std::move(prompt), std::move(token), std::move(onText));
    supervisor->endUse(lane, use);
    co_return result;
}

} // namespace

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
