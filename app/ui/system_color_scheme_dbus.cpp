/*
 * Decides between dark and light from the desktop's settings portal, with the application palette
 * as the fallback. The constructor samples the palette and then calls watchPortal(), which
 * subscribes to changes and sends one asynchronous question. The reply and later change signals
 * both pass through preferenceFrom() into setPortalPreference(), which emits changed() when the
 * effective answer flips. portalQueried() follows the first question whether or not it succeeded.
 */
#include "ui/system_color_scheme.h"

#include "ui/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace velkarion::ui {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// A theme counts as dark when its background is darker than its text: lightness 20 behind 240 is
// dark, and equal values count as light.
bool paletteIsDark()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    return window.lightness() < text.lightness();
}

// The portal's Read wraps the value in one variant more than SettingChanged does; unwrap both.
std::optional<SystemColorScheme::Preference> preferenceFrom(QVariant value)
{
    // The loop removes any depth of D-Bus variants, so a reply and a signal end as the same plain
    // value.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    // A value that is not a number, or one outside the enum such as 3, becomes empty, which
    // isDark() treats like no preference.
    if (!ok || number > 2)
        return std::nullopt;
    return static_cast<SystemColorScheme::Preference>(number);
}

} // namespace

// A QObject of its own receives the portal's signal, so the public header needs no D-Bus types.
class PortalListener final : public QObject
{
    Q_OBJECT
public:
    // The owner is also the QObject parent, so the listener is deleted with it and the back
    // pointer needs no check.
    explicit PortalListener(SystemColorScheme *owner)
        : QObject(owner)
        , owner(owner)
    {
    }
    SystemColorScheme *owner;

public Q_SLOTS:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
    {
        // The portal sends this signal for other settings too, so both namespace and key must
        // match.
        if (nameSpace == kNamespace && key == kKey)
            owner->setPortalPreference(preferenceFrom(value.variant()));
    }
};

SystemColorScheme::SystemColorScheme(QObject *parent)
    : SystemColorScheme(QDBusConnection::sessionBus().name(), parent)
{
}

// The palette is sampled here once, before the portal is asked, so isDark() has an answer from the
// start.
SystemColorScheme::SystemColorScheme(const QString &busConnectionName, QObject *parent)
    : QObject(parent)
    , m_paletteDark(paletteIsDark())
    , m_listener(new PortalListener(this))
{
    watchPortal(busConnectionName);
}

SystemColorScheme::~SystemColorScheme() = default;

void SystemColorScheme::watchPortal(const QString &busConnectionName)
{
    QDBusConnection bus(busConnectionName);
    if (!bus.isConnected()) {
        // Emitted directly, the signal would fire inside the constructor, before a caller could
        // connect to it.
        QMetaObject::invokeMethod(this, &SystemColorScheme::portalQueried, Qt::QueuedConnection);
        return;
    }
    // The slot's argument type must be known by id before D-Bus can match the signal to it.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before the question is sent means a change made in between is not missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), m_listener,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("Read"));
    read << kNamespace << kKey;
    // The call does not block the UI thread. The watcher is a child of this object, which is also
    // the connection's context, so the lambda cannot run after destruction.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                const QDBusPendingReply<QVariant> reply = *call;
                // An error leaves m_portal as it is; with no preference stored, the palette goes
                // on deciding.
                if (!reply.isError())
                    setPortalPreference(preferenceFrom(reply.value()));
                else
                    qCDebug(lcUi) << "no colour scheme from the desktop portal:" << reply.error().message();
                // The watcher is still emitting its own signal here, so its deletion has to wait
                // for the event loop.
                call->deleteLater();
                Q_EMIT portalQueried();
            });
}

bool SystemColorScheme::isDark() const
{
    // An empty optional equals neither value, so a missing answer and an explicit None both fall
    // through to the palette.
    if (m_portal == Preference::Dark)
        return true;
    if (m_portal == Preference::Light)
        return false;
    return m_paletteDark;
}

void SystemColorScheme::setPortalPreference(std::optional<Preference> preference)
{
    // The effective answers are compared, not the stored preferences: with a dark palette, going
    // from empty to Dark emits nothing.
    const bool wasDark = isDark();
    m_portal = preference;
    if (isDark() != wasDark)
        Q_EMIT changed(isDark());
}

} // namespace velkarion::ui

#include "system_color_scheme_dbus.moc"
