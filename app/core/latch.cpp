#include "core/latch.h"

#include <QTimer>

namespace velkarion::core {

struct Latch::Awaiter
{
    Latch &latch;
    std::chrono::milliseconds limit{-1};

    bool await_ready() const noexcept { return latch.m_open; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        Waiter waiter{handle, std::make_shared<bool>(false)};
        latch.m_waiters.push_back(waiter);
        if (limit.count() >= 0)
            resumeLater(waiter, limit);
    }
    void await_resume() const noexcept {}
};

void Latch::resumeLater(const Waiter &waiter, std::chrono::milliseconds delay)
{
    // Whichever comes first, the opening or the limit, resumes; the other finds it done.
    QTimer::singleShot(delay, [waiter] {
        if (*waiter.resumed)
            return;
        *waiter.resumed = true;
        waiter.handle.resume();
    });
}

void Latch::open()
{
    if (m_open)
        return;
    m_open = true;
    for (const Waiter &waiter : std::exchange(m_waiters, {}))
        resumeLater(waiter, std::chrono::milliseconds(0));
}

QCoro::Task<void> Latch::wait()
{
    co_await Awaiter{*this};
}

QCoro::Task<bool> Latch::wait(std::chrono::milliseconds limit)
{
    co_await Awaiter{*this, limit};
    co_return m_open;
}

} // namespace velkarion::core
