#pragma once

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <memory>
#include <vector>

namespace velkarion::core {

// A one-way gate that any number of coroutines can wait on; once opened it stays open.
// Waiters are resumed from the event loop, never inside open(), so whoever opens the latch
// is never re-entered by the code it wakes. UI thread only.
class Latch final
{
public:
    Latch() = default;
    Latch(const Latch &) = delete;
    Latch &operator=(const Latch &) = delete;

    bool isOpen() const { return m_open; }
    void open();
    QCoro::Task<void> wait();
    // False when the limit passed first.
    QCoro::Task<bool> wait(std::chrono::milliseconds limit);

private:
    struct Waiter
    {
        std::coroutine_handle<> handle;
        std::shared_ptr<bool> resumed;
    };
    struct Awaiter;
    static void resumeLater(const Waiter &waiter, std::chrono::milliseconds delay);

    bool m_open = false;
    std::vector<Waiter> m_waiters;
};

} // namespace velkarion::core
