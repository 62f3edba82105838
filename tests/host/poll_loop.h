#pragma once

#include "common/capture_paste.h"

#include <chrono>
#include <functional>
#include <memory>

namespace velkarion::test {

// The host's polling timers on a real event loop (the toolkit's, or the Windows message loop),
// so the capture and paste machines run as they do in the host.
class PollLoop
{
public:
    PollLoop();
    ~PollLoop();
    PollLoop(const PollLoop &) = delete;
    PollLoop &operator=(const PollLoop &) = delete;

    // For the machine's hooks; ticks go to `machine` until it is replaced.
    void setTimer(host::PollTimer timer, bool run, std::chrono::milliseconds interval);
    void setMachine(host::CapturePaste *machine);
    // Runs the loop until `done()` holds or `limit` has passed; returns `done()`.
    bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace velkarion::test
