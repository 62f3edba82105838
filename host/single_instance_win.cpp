#include "single_instance.h"

#include "win/instance_lock_win.h"
#include "win/startup_win.h"
#include "win/text_win.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <algorithm>

namespace velkarion::host {

// The Win32 lock, the job of the first instance, and the watch for "Show" on the marked window.
struct SingleInstance::Private final : QAbstractNativeEventFilter
{
    explicit Private(SingleInstance &owner)
        : owner(owner)
        , show(win::showMessage())
    {
    }
    ~Private() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        win::releaseInstanceLock(lock);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        const MSG &msg = *static_cast<const MSG *>(message);
        if (eventType != "windows_generic_MSG" || show == 0 || msg.message != show || msg.hwnd != lock.window)
            return false;
        Q_EMIT owner.showRequested();
        *result = 0;
        return true;
    }

    SingleInstance &owner;
    UINT show;
    win::InstanceLock lock;
    // Open for the life of the process: when it closes, every child in the job ends.
    HANDLE job = nullptr;
};

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , d(std::make_unique<Private>(*this))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::keyForHome(const QString &home)
{
    const std::wstring folder = home.isEmpty() ? win::instanceHome() : win::toWide(home.toStdU16String());
    return QString::fromStdU16String(win::toU16(win::instanceKey(folder)));
}

bool SingleInstance::claim(std::chrono::milliseconds limit)
{
    d->lock = win::acquireInstanceLock(win::toWide(m_key.toStdU16String()));
    if (!d->lock.mutex) {
        m_exitCode = win::kExitStartFailed;
        return false;
    }
    if (!d->lock.owned) {
        m_exitCode = win::kExitNormal;
        win::InstanceSearch search;
        search.tries = std::max(1, static_cast<int>(limit.count() / search.intervalMs));
        win::notifyRunningInstance(d->lock.key, search);
        return false;
    }
    win::attachParentConsole();
    d->job = win::joinKillOnCloseJob();
    return true;
}

void SingleInstance::setMainWindow(QWidget &window)
{
    if (!d->lock.owned)
        return;
    win::markMainWindow(d->lock, reinterpret_cast<HWND>(window.winId()));
    QCoreApplication::instance()->installNativeEventFilter(d.get());
}

} // namespace velkarion::host
