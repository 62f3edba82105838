#pragma once

#include "core/app_config.h"
#include "engines/engine.h"

#include <functional>

namespace velkarion::engines {

class ServerSupervisor;

// How the workspace reaches a lane's model: waits until the lane is ready, then runs one
// completion. Throws CancelledError when cancelled while waiting, and a UserError with the
// user-facing reason when the lane cannot serve; the completion itself never throws.
using LaneEngine = std::function<QCoro::Task<GenerationResult>(ChatPrompt, CancelToken, TextCallback)>;
using LaneEngineFactory = std::function<LaneEngine(const core::Lane &)>;

// The factory handed to the workspace. The supervisor and configuration must outlive it.
LaneEngineFactory engineFactory(ServerSupervisor &supervisor, const core::AppConfig &config);
LaneEngine engineFor(ServerSupervisor &supervisor, const core::AppConfig &config, const core::Lane &lane);

// The user-facing message for a lane that is not ready, by its status text.
QString notReadyMessage(const std::optional<QString> &status);

} // namespace velkarion::engines
