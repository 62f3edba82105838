#pragma once

#include <chrono>

namespace velkarion::provisioning {

// Every duration the downloads wait for, in one place so tests can shorten them.
struct DownloadTimings
{
    using ms = std::chrono::milliseconds;
    // Pause before a retry: retryBase × 2^n, n in 0..3.
    ms retryBase{1'000};
    // Connecting, and any later silence of the connection, ends the attempt.
    ms connect{30'000};
    // From sending the request to the response headers.
    ms headers{45'000};
    // Least time between two "Downloading" reports.
    ms progressInterval{100};
};

// The process-wide timings; only tests change them.
DownloadTimings &downloadTimings();

} // namespace velkarion::provisioning
