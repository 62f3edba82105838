#pragma once

#include <chrono>

namespace velkarion::engines {

// Every duration the engines wait for, in one place so tests can shorten them.
struct EngineTimings
{
    using ms = std::chrono::milliseconds;
    // chat completions
    ms connect{120'000};
    ms idle{120'000};
    ms overall{600'000};
    // one-shot probes
    ms probe{3'000};
    ms health{2'000};
    // local servers
    ms healthPoll{1'000};
    ms loadLimit{180'000};
    ms stopGrace{3'000};
    ms exitHandling{5'000};
    // how long a stop waits for other processes' requests to a shared server to finish
    ms guestWait{60'000};
    // how long a process that found another's server ready keeps its place before it sends a
    // request; a process that sends none lets the owner stop without waiting for it
    ms guestIdle{3'000};
    ms readyWait{740'000};
    // one answer of the platform's system model
    ms systemModel{120'000};
};

// The process-wide timings; only tests change them.
EngineTimings &engineTimings();

} // namespace velkarion::engines
