#include "poll_loop.h"

#include <QTest>
#include <QTimer>

namespace velkarion::test {

struct PollLoop::Impl
{
    QTimer capture;
    QTimer paste;
    host::CapturePaste *machine = nullptr;
};

PollLoop::PollLoop()
    : m_impl(std::make_unique<Impl>())
{
    QObject::connect(&m_impl->capture, &QTimer::timeout, [this] {
        if (m_impl->machine)
            m_impl->machine->poll(host::PollTimer::Capture);
    });
    QObject::connect(&m_impl->paste, &QTimer::timeout, [this] {
        if (m_impl->machine)
            m_impl->machine->poll(host::PollTimer::Paste);
    });
}

PollLoop::~PollLoop() = default;

void PollLoop::setTimer(host::PollTimer timer, bool run, std::chrono::milliseconds interval)
{
    QTimer &t = timer == host::PollTimer::Capture ? m_impl->capture : m_impl->paste;
    if (run)
        t.start(interval);
    else
        t.stop();
}

void PollLoop::setMachine(host::CapturePaste *machine)
{
    m_impl->machine = machine;
}

bool PollLoop::runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    return QTest::qWaitFor(done, int(limit.count()));
}

} // namespace velkarion::test
