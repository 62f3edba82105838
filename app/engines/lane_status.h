#pragma once

#include "core/app_config.h"
#include "engines/engine.h"

#include "core/app_log.h"

#include <QString>

#include <optional>

namespace velkarion::engines {

// What a lane's status text says, by kind. The supervisor publishes texts (other processes and
// the log read them as they are); everything that shows a lane to the user reads this instead.
enum class LaneState {
    Checking,      // not yet known, or probing a lane that is not local
    Starting,      // a local server is being started or probed
    Ready,         // a local server or the system model answers
    Connected,     // a compatible server that was already running, or a remote service
    Stopped,
    ModelMissing,
    ServerMissing,
    LoadTimedOut,
    StartFailed,   // the process ended while loading; detail: the GPU-layer count
    CouldNotStart, // the process could not be started; detail: the error
    Exited,        // the server ended after it was ready; detail: the exit code
    Unavailable,   // a lane that is not local cannot be reached; detail: the reason
};

struct LaneStatus
{
    LaneState state = LaneState::Checking;
    QString detail;

    // Parses a supervisor status text; no text at all is Checking.
    static LaneStatus fromText(const std::optional<QString> &text);
    bool usable() const { return state == LaneState::Ready || state == LaneState::Connected; }
    // True for the states that end a start attempt without a server to use.
    bool failed() const;
    bool operator==(const LaneStatus &) const = default;
};

// The lane's status as the window's server list and `velkarion-cli status` show it, in the UI
// language installed last.
QString laneStatusText(const LaneStatus &status);

// The lane as the user knows it: "Model n" (its position) when the configuration is blind,
// else its model tag.
QString laneDisplayName(const core::AppConfig &config, const core::Lane &lane);

// Why a lane cannot serve a request, in the UI language: the lane's tag unless the
// configuration is blind, what is wrong and, for a missing model file, which path was looked at.
QString notReadyMessage(const core::AppConfig &config, const core::Lane &lane,
                        const LaneStatus &status);

// A generation error as the user reads it: the fixed error texts ("cancelled", "too_long", the
// time-out) become catalog messages; display texts pass unchanged.
QString errorMessage(const QString &error);

// What a lane that ended without a usable text tells the user: its error message, or that the
// model declined with its reason; empty for any other result.
QString failureMessage(const GenerationResult &result);

class ServerSupervisor;
// Writes every start failure and server crash of the supervisor's lanes to `log` (event
// "server", detail "<tag>: <status>"), so that a user's report can say what happened; also when
// a lane becomes ready to serve ("ready" for its own server, "external" for one already running).
void logLaneFailures(ServerSupervisor &supervisor, core::AppLog log);

} // namespace velkarion::engines
