#pragma once

#include "desktop/desktop_channel.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

namespace velkarion::desktop {

// An error reply of the host; what() is its message.
class DesktopError : public std::runtime_error
{
public:
    DesktopError(const QString &code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_code(code)
    {
    }
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

// The application's end of the desktop channel: one operation per host method, each finishing
// when the host has replied (an error reply is thrown as DesktopError), and one replaceable
// handler for the calls of the host. Lives on the UI thread.
class DesktopBridge final
{
public:
    // Receives the host's calls; a non-map argument arrives as an empty map.
    using Handler = std::function<void(const QString &method, const QVariantMap &argument)>;

    explicit DesktopBridge(DesktopChannel &channel);
    ~DesktopBridge();
    DesktopBridge(const DesktopBridge &) = delete;
    DesktopBridge &operator=(const DesktopBridge &) = delete;

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Returns the reply map (`hotkey_registered`, possibly `legacy_preferences`).
    QCoro::Task<QVariantMap> initialize(QStringList excludedApps, QVariantMap hotkey);
    QCoro::Task<void> localize(QVariantMap labels);
    QCoro::Task<void> show();
    QCoro::Task<void> hide();
    QCoro::Task<void> pin(bool onTop);
    // Logical pixels.
    QCoro::Task<void> growHeight(double pixels);
    QCoro::Task<void> quit();
    // "pasted" or "copied-only" (a null reply counts as the latter).
    QCoro::Task<QString> paste(QString text, QString token);
    QCoro::Task<void> openUrl(QString url);
    QCoro::Task<void> openPath(QString path);
    QCoro::Task<void> requestPermission(QVariant argument);

    // The raw call, for methods without an operation of their own.
    QCoro::Task<QVariant> send(QString method, QVariant argument);

private:
    DesktopChannel &m_channel;
    Handler m_handler;
};

} // namespace velkarion::desktop
