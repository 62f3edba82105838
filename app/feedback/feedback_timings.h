#pragma once

#include "core/time_format.h"

#include <chrono>
#include <functional>

namespace velkarion::feedback {

// Every duration the outbox, the feedback form and the update check wait for, and the clock
// that ages events, in one place so tests can shorten them.
struct FeedbackTimings
{
    using ms = std::chrono::milliseconds;
    // one post to the ingest endpoint, connection included
    ms post{10'000};
    // the first retry after a failed pass; each further failure doubles it up to retryMax
    ms retryBase{30'000};
    ms retryMax{3'600'000};
    // how long the feedback form waits for the first delivery before calling it queued
    ms feedbackWait{12'000};
    // the whole update check
    ms updateLimit{5'000};
    // how long a notice stays at the bottom of the window
    ms notice{4'000};
    // events this old are never uploaded
    std::chrono::hours maxAge{24 * 30};
    std::function<core::Micros()> now = core::nowMicros;
};

// The process-wide timings; only tests change them.
FeedbackTimings &feedbackTimings();

} // namespace velkarion::feedback
