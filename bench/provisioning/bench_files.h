#pragma once

#include <QString>

#include <chrono>

namespace velkarion::bench {

constexpr qint64 kBenchBytes = 2LL * 1000 * 1000 * 1000;

// A file of `size` pseudo-random bytes at `path`, made once and reused by later runs.
void ensureBenchFile(const QString &path, qint64 size);

// Seconds taken by a shell command; its output is discarded. Negative when it fails.
double timeCommand(const QString &command);

// The process's peak resident memory so far, in MiB.
double peakRssMiB();

// User plus system CPU seconds used so far by this process (`children` false) or by its
// finished, waited-for child processes (`children` true).
double cpuSeconds(bool children);

double secondsSince(std::chrono::steady_clock::time_point start);

} // namespace velkarion::bench
