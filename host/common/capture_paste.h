#pragma once

#include "capture_worker.h"
#include "desktop_access.h"
#include "host_reply.h"
#include "host_timings.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace velkarion::host {

// Capture from and paste into the foreground application, on the host's UI thread. The worker
// does the reading and the keystrokes; this side starts requests, polls for their results and
// talks to the application.
//
//   capture: idle --shortcut--> pending (poll) --result or deadline--> idle
//            (exactly one `capture` or `error`, or nothing for an excluded program)
//   paste:   idle --paste--> waiting for the window (poll) --in front, no modifier--> requested
//            --result or deadline--> idle (exactly one reply: `pasted` or `copied-only`)
//
// Every start of either takes a new sequence number; results of older ones are dropped. The token
// of the last capture works for one paste.
class CapturePaste final : public QObject
{
    Q_OBJECT
public:
    struct WindowHooks
    {
        std::function<WindowId()> ownWindow;
        std::function<void()> hide;
        // Restores or shows the host window and brings it to the front.
        std::function<void()> bringForward;
    };

    CapturePaste(DesktopAccess &desktop, std::unique_ptr<CaptureWorker> worker, WindowHooks hooks,
                 HostTimings timings, QObject *parent = nullptr);
    ~CapturePaste() override;

    // The `excluded_apps` of `initialize`: executable names, compared without letter case.
    void setExcludedApps(const QVariant &apps);
    void startCapture();
    void paste(const QVariant &argument, ReplyFn reply);

    bool capturePending() const { return m_capturePending; }
    bool pastePending() const { return bool(m_pendingReply); }

Q_SIGNALS:
    // `capture` or `error`, for the application.
    void toApplication(const QString &method, const QVariantMap &argument);

private:
    using Clock = CaptureWorker::Clock;
    void pollCapture();
    void pollPaste();

    DesktopAccess &m_desktop;
    std::unique_ptr<CaptureWorker> m_worker;
    WindowHooks m_hooks;
    HostTimings m_timings;
    QSet<QString> m_excluded;

    WindowId m_source = 0;
    bool m_capturePending = false;
    bool m_pasteRequested = false;
    quint64 m_sequence = 0;
    Clock::time_point m_captureDeadline;
    Clock::time_point m_pasteDeadline;
    quint64 m_clipboardStamp = 0;
    QVariantMap m_payload;
    QString m_token;
    ReplyFn m_pendingReply;
    QTimer m_captureTimer;
    QTimer m_pasteTimer;
};

// The part of a program path after its last '/' or '\'.
QString executableName(const QString &path);

inline constexpr char kCaptureFailed[] = "Could not safely capture the source app";

} // namespace velkarion::host
