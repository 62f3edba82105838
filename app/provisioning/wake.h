#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QMetaObject>
#include <QObject>

namespace velkarion::provisioning {

// Resumes a coroutine that waits for "something changed": notify() may come from any signal,
// any number of times; the waiter is resumed later from the event loop, never inside the
// emitter's call (so the emitter may be deleted by the woken code). Level-triggered: a notify
// before wait() is not lost. The woken code re-checks its own conditions. UI thread only.
class Wake final : public QObject
{
    Q_OBJECT
public:
    void notify()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &Wake::fired, Qt::QueuedConnection);
    }

    QCoro::Task<void> wait()
    {
        if (!m_pending)
            co_await qCoro(this, &Wake::fired);
        m_pending = false;
    }

Q_SIGNALS:
    void fired();

private:
    bool m_pending = false;
};

} // namespace velkarion::provisioning
