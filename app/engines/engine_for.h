#pragma once

#include "core/app_config.h"
#include "engines/engine.h"

#include <functional>

namespace velkarion::engines {

class ServerSupervisor;

// How the workspace reaches a lane's model: waits until the lane is ready, then runs one
// completion. Never throws: a cancel while waiting gives the error "cancelled", a lane that
// cannot serve gives the user-facing reason (notReadyMessage) as the error.
using LaneEngine = std::function<QCoro::Task<GenerationResult>(ChatPrompt, CancelToken, TextCallback)>;
using LaneEngineFactory = std::function<LaneEngine(const core::Lane &)>;

// The factory handed to the workspace. The supervisor and configuration must outlive it.
LaneEngineFactory engineFactory(ServerSupervisor &supervisor, const core::AppConfig &config);
LaneEngine engineFor(ServerSupervisor &supervisor, const core::AppConfig &config, const core::Lane &lane);

} // namespace velkarion::engines
