#include "desktop/desktop_bridge.h"

namespace velkarion::desktop {

DesktopBridge::DesktopBridge(DesktopChannel &channel)
    : m_channel(channel)
{
    m_channel.receiver = [this](const QString &method, const QVariant &argument) {
        if (!m_handler)
            return;
        // The handler may replace itself; the one called stays alive for the call.
        const Handler handler = m_handler;
        handler(method, argument.typeId() == QMetaType::QVariantMap ? argument.toMap() : QVariantMap());
    };
}

DesktopBridge::~DesktopBridge()
{
    m_channel.receiver = nullptr;
}

QCoro::Task<QVariant> DesktopBridge::send(QString method, QVariant argument)
{
    DesktopChannel &channel = m_channel;
    const std::function<void(core::ReplyFn)> call
        = [&channel, method, argument](core::ReplyFn reply) {
              channel.call(method, argument, std::move(reply));
          };
    const core::ChannelReply reply = co_await core::awaitReply(call);
    switch (reply.kind) {
    case core::ChannelReply::Kind::Success:
        break;
    case core::ChannelReply::Kind::Error:
        throw DesktopError(reply.code, reply.message);
    case core::ChannelReply::Kind::NotImplemented:
        throw DesktopError(QStringLiteral("not_implemented"),
                           QStringLiteral("The desktop host does not know ") + method);
    }
    co_return reply.value;
}

QCoro::Task<QVariantMap> DesktopBridge::initialize(QStringList excludedApps, QVariantMap hotkey)
{
    const QVariantMap argument { { QStringLiteral("excluded_apps"), QVariant(excludedApps) },
                                 { QStringLiteral("hotkey"), hotkey } };
    const QString method = QStringLiteral("initialize");
    const QVariant reply = co_await send(method, argument);
    co_return reply.toMap();
}

QCoro::Task<void> DesktopBridge::localize(QVariantMap labels)
{
    const QString method = QStringLiteral("localize");
    const QVariant argument = labels;
    co_await send(method, argument);
}

QCoro::Task<void> DesktopBridge::show()
{
    const QString method = QStringLiteral("show");
    const QVariant none;
    co_await send(method, none);
}

QCoro::Task<void> DesktopBridge::hide()
{
    const QString method = QStringLiteral("hide");
    const QVariant none;
    co_await send(method, none);
}

QCoro::Task<void> DesktopBridge::pin(bool onTop)
{
    const QString method = QStringLiteral("pin");
    const QVariant argument = onTop;
    co_await send(method, argument);
}

QCoro::Task<void> DesktopBridge::growHeight(double pixels)
{
    const QString method = QStringLiteral("growHeight");
    const QVariant argument = pixels;
    co_await send(method, argument);
}

QCoro::Task<void> DesktopBridge::quit()
{
    const QString method = QStringLiteral("quit");
    const QVariant none;
    co_await send(method, none);
}

QCoro::Task<QString> DesktopBridge::paste(QString text, QString token)
{
    const QString method = QStringLiteral("paste");
    const QVariant argument = QVariantMap { { QStringLiteral("text"), text }, { QStringLiteral("token"), token } };
    const QVariant reply = co_await send(method, argument);
    if (reply.typeId() == QMetaType::QString && reply.toString() == QLatin1String("pasted"))
        co_return QStringLiteral("pasted");
    co_return QStringLiteral("copied-only");
}

QCoro::Task<void> DesktopBridge::openUrl(QString url)
{
    const QString method = QStringLiteral("openUrl");
    const QVariant argument = url;
    co_await send(method, argument);
}

QCoro::Task<void> DesktopBridge::openPath(QString path)
{
    const QString method = QStringLiteral("openPath");
    const QVariant argument = path;
    co_await send(method, argument);
}

QCoro::Task<void> DesktopBridge::requestPermission(QVariant argument)
{
    const QString method = QStringLiteral("requestPermission");
    co_await send(method, argument);
}

} // namespace velkarion::desktop
