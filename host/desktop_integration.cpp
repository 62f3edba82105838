#include "desktop_integration.h"

#include "channel_arguments.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <QWidget>

#include <cerrno>
#include <sys/stat.h>

namespace velkarion::host {

DesktopIntegration::DesktopIntegration(QWidget &window, DesktopPlatform platform,
                                       HostTimings timings, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_platform(std::move(platform))
    , m_registration(*m_platform.shortcut)
{
    m_shownState = m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    m_window.installEventFilter(this);
    auto worker = std::make_unique<CaptureWorker>(m_platform.makeTargetAccess, timings);
    for (QTimer *timer : { &m_capturePoll, &m_pastePoll })
        timer->setInterval(timings.poll);
    connect(&m_capturePoll, &QTimer::timeout, this, [this] { m_capturePaste->poll(PollTimer::Capture); });
    connect(&m_pastePoll, &QTimer::timeout, this, [this] { m_capturePaste->poll(PollTimer::Paste); });
    CapturePaste::WindowHooks hooks {
        [this](WindowId window) { return isOwnWindow(window); },
        [this] { minimizeWindow(); },
        [this] { showWindow(); },
        [this](PollTimer timer, bool run) {
            if (m_platform.native) {
                m_platform.native->setTimer(timer, run);
                return;
            }
            QTimer &poll = timer == PollTimer::Capture ? m_capturePoll : m_pastePoll;
            if (run)
                poll.start();
            else
                poll.stop();
        },
    };
    m_capturePaste = std::make_unique<CapturePaste>(*m_platform.desktop, std::move(worker), hooks, timings);
    m_capturePaste->captured = [this](const CaptureCall &call) {
        send(QStringLiteral("capture"), captureArgument(call));
    };
    m_capturePaste->failed = [this](const std::string &message) {
        send(QStringLiteral("error"), { { QStringLiteral("message"), QString::fromStdString(message) } });
    };
    m_platform.shortcut->activated = [this] { startCapture(); };
    if (m_platform.native)
        m_platform.native->timerTick = [this](PollTimer timer) { m_capturePaste->poll(timer); };
}

bool DesktopIntegration::eventFilter(QObject *watched, QEvent *event)
{
    // The state the window is shown in, for showWindow. Only changes between shown states count:
    // on the way into and out of the minimized state the toolkit passes through states the
    // window never had (on X11 a maximized window reports "normal" for a moment, and a minimized
    // one reports "minimized" alone).
    if (watched == &m_window && event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        if (!(old & Qt::WindowMinimized) && !m_window.isMinimized())
            m_shownState = m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    }
    return QObject::eventFilter(watched, event);
}

void DesktopIntegration::minimizeWindow()
{
    m_shownState = m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    m_window.showMinimized();
}

DesktopIntegration::~DesktopIntegration()
{
    m_window.removeEventFilter(this);
    m_platform.shortcut->activated = nullptr;
    m_registration.clear();
    m_capturePaste.reset();
    if (m_platform.native)
        m_platform.native->timerTick = nullptr;
}

void DesktopIntegration::setApplicationReceiver(
    std::function<void(const QString &, const QVariantMap &)> receiver)
{
    m_receiver = std::move(receiver);
}

void DesktopIntegration::send(const QString &method, const QVariantMap &argument)
{
    if (m_receiver)
        m_receiver(method, argument);
}

void DesktopIntegration::requestClose()
{
    send(QStringLiteral("quit"), {});
}

void DesktopIntegration::showWindow()
{
    // Back to the state it was shown in: a maximized window comes back maximized.
    if (m_window.isMinimized())
        m_window.setWindowState(m_shownState);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

bool DesktopIntegration::isOwnWindow(WindowId window) const
{
    // A platform without window ids (no window access) has no windows to tell apart.
    const WindowId main = m_platform.windowIdOf ? m_platform.windowIdOf(&m_window) : WindowId(0);
    if (window == 0 || main == 0)
        return false;
    if (window == main)
        return true;
    // Settings, About, the feedback form, documents and message boxes are windows of their own.
    for (QWindow *own : QGuiApplication::topLevelWindows()) {
        if (own->handle() && WindowId(own->winId()) == window)
            return true;
    }
    // A window the toolkit does not list (made by a library in this process) is ours as well.
    const std::int64_t pid = m_platform.desktop->programIdentity(window).processId;
    return pid != 0 && pid == QCoreApplication::applicationPid();
}

void DesktopIntegration::startCapture()
{
    m_capturePaste->startCapture();
}

void DesktopIntegration::handleCall(const QString &method, const QVariant &argument, ReplyFn reply)
{
    if (method == QLatin1String("initialize")) {
        const QVariantMap map = argument.toMap();
        m_capturePaste->setExcludedApps(excludedApps(map.value(QStringLiteral("excluded_apps"))));
        const bool registered = m_registration.apply(core::readHotkeySpec(map.value(QStringLiteral("hotkey"))));
        m_window.setWindowTitle(m_title);
        reply(HostReply::success(QVariantMap { { QStringLiteral("hotkey_registered"), registered } }));
    } else if (method == QLatin1String("localize")) {
        const QVariantMap map = argument.toMap();
        const QVariant tooltip = map.value(QStringLiteral("tooltip"));
        if (tooltip.typeId() == QMetaType::QString && !tooltip.toString().isEmpty())
            m_title = tooltip.toString();
        m_window.setWindowTitle(m_title);
        m_labels = map;
        Q_EMIT labelsChanged();
        reply(HostReply::success());
    } else if (method == QLatin1String("show")) {
        showWindow();
        reply(HostReply::success());
    } else if (method == QLatin1String("hide")) {
        send(QStringLiteral("close"), {});
        minimizeWindow();
        reply(HostReply::success());
    } else if (method == QLatin1String("pin")) {
        const bool onTop = pinArgument(argument);
        if (m_platform.native)
            m_platform.native->pin(onTop);
        else if (m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
            // Changing a top-level's flags hides it; it comes back where it was, without focus.
            const bool visible = m_window.isVisible();
            const QRect geometry = m_window.geometry();
            m_window.setAttribute(Qt::WA_ShowWithoutActivating, true);
            m_window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
            m_window.setGeometry(geometry);
            if (visible)
                m_window.show();
            m_window.setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
        reply(HostReply::success());
    } else if (method == QLatin1String("growHeight")) {
        reply(growHeight(argument));
    } else if (method == QLatin1String("quit")) {
        reply(HostReply::success());
        Q_EMIT quitRequested();
    } else if (method == QLatin1String("paste")) {
        m_capturePaste->paste(pasteCall(argument), [reply = std::move(reply)](PasteReply outcome) {
            reply(pasteReply(outcome));
        });
    } else if (method == QLatin1String("openUrl")) {
        reply(openUrl(argument));
    } else if (method == QLatin1String("openPath")) {
        reply(openPath(argument));
    } else if (method == QLatin1String("requestPermission")) {
        reply(HostReply::success());
    } else {
        reply(HostReply::notImplemented());
    }
}

HostReply DesktopIntegration::growHeight(const QVariant &argument)
{
    if (m_platform.native) {
        if (const std::optional<double> amount = growAmount(argument))
            m_platform.native->growHeight(*amount);
        return HostReply::success();
    }
    const QScreen *screen = m_window.screen();
    if (!screen)
        return HostReply::success();
    const GrowContext context { pixelRect(m_window.frameGeometry()), pixelRect(screen->availableGeometry()),
                                1.0, m_window.isMaximized() || m_window.isMinimized() };
    const std::optional<PixelRect> grown = grownWindow(growAmount(argument), context);
    if (grown) {
        const int extra = grown->height - context.window.height;
        m_window.resize(m_window.width(), m_window.height() + extra);
        m_window.move(grown->x, grown->y);
    }
    return HostReply::success();
}

HostReply DesktopIntegration::openUrl(const QVariant &argument)
{
    const QString url = argument.toString();
    int code = 0;
    if (m_platform.native)
        code = m_platform.native->openUrl(argument.typeId() == QMetaType::QString ? url.toStdU16String()
                                                                                  : std::u16string());
    else if (argument.typeId() != QMetaType::QString || !acceptableUrl(url.toStdU16String()))
        code = EINVAL;
    else if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)))
        code = ENOENT;
    if (code == 0)
        return HostReply::success();
    return HostReply::error(QStringLiteral("open_url"),
                            QString::fromStdString(openUrlFailure(m_platform.errorSystem.toStdString(), code)));
}

HostReply DesktopIntegration::openPath(const QVariant &argument)
{
    const QString path = argument.toString();
    int code = 0;
    struct stat info;
    if (m_platform.native)
        code = m_platform.native->openPath(argument.typeId() == QMetaType::QString ? path.toStdU16String()
                                                                                   : std::u16string());
    else if (argument.typeId() != QMetaType::QString || path.isEmpty())
        code = EINVAL;
    else if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        code = errno;
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        code = ENOENT;
    if (code == 0)
        return HostReply::success();
    return HostReply::error(QStringLiteral("open_path"),
                            QString::fromStdString(openPathFailure(m_platform.errorSystem.toStdString(), code)));
}

} // namespace velkarion::host
