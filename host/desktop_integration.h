#pragma once

#include "common/capture_paste.h"
#include "common/host_timings.h"
#include "desktop_platform.h"
#include "host_reply.h"

#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWidget;

namespace velkarion::host {

// The host's end of the desktop channel: answers the application's calls (window, shortcut,
// links, paste) and sends it `capture`, `error`, `close` and `quit`. Owns the shortcut
// registration and the capture and paste machinery. Lives on the UI thread with `window`, which
// must outlive it.
class DesktopIntegration final : public QObject
{
    Q_OBJECT
public:
    DesktopIntegration(QWidget &window, DesktopPlatform platform, HostTimings timings = {},
                       QObject *parent = nullptr);
    ~DesktopIntegration() override;

    // One call of the application; `reply` is called exactly once, possibly later.
    void handleCall(const QString &method, const QVariant &argument, ReplyFn reply);
    // Receives the calls to the application.
    void setApplicationReceiver(std::function<void(const QString &, const QVariantMap &)> receiver);

    // The user asked to close the window: the application decides.
    void requestClose();
    // Restores or shows the window and brings it to the front; a maximized window stays so.
    void showWindow();
    // True for the main window and every other top-level window of this process.
    bool isOwnWindow(WindowId window) const;
    // The global shortcut or the tray asks for a capture.
    void startCapture();

    // The last `localize` map (the tray's labels and tooltip).
    const QVariantMap &labels() const { return m_labels; }
    const QString &title() const { return m_title; }
    bool shortcutRegistered() const { return m_registration.registered().has_value(); }

Q_SIGNALS:
    void labelsChanged();
    // The application asked the host to end; the process's event loop should stop.
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void send(const QString &method, const QVariantMap &argument);
    void minimizeWindow();
    HostReply growHeight(const QVariant &argument);
    HostReply openUrl(const QVariant &argument);
    HostReply openPath(const QVariant &argument);

    QWidget &m_window;
    DesktopPlatform m_platform;
    ShortcutRegistration m_registration;
    QTimer m_capturePoll;
    QTimer m_pastePoll;
    std::unique_ptr<CapturePaste> m_capturePaste;
    std::function<void(const QString &, const QVariantMap &)> m_receiver;
    QString m_title = QStringLiteral("Velkarion");
    // What showWindow restores a minimized window to.
    Qt::WindowStates m_shownState = Qt::WindowNoState;
    QVariantMap m_labels;
};

} // namespace velkarion::host
