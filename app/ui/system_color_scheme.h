#pragma once

#include <QObject>

#include <optional>

namespace velkarion::ui {

class PortalListener;

// Whether the desktop prefers dark colours, and when that changes. On a freedesktop session the
// answer comes from the appearance setting of the settings portal over D-Bus; without a portal,
// or when it states no preference, from the palette the application started with. Lives on the
// UI thread; the portal is asked asynchronously, so isDark() is the palette's answer until the
// portal replies.
class SystemColorScheme : public QObject
{
    Q_OBJECT
public:
    // The portal's values of org.freedesktop.appearance color-scheme.
    enum class Preference : uint { None = 0, Dark = 1, Light = 2 };

    explicit SystemColorScheme(QObject *parent = nullptr);
    // Uses the D-Bus connection of that name (connected with QDBusConnection::connectToBus);
    // tests give a private bus.
    SystemColorScheme(const QString &busConnectionName, QObject *parent);
    ~SystemColorScheme() override;

    bool isDark() const;
    // The portal's preference once it has answered; empty without a portal.
    std::optional<Preference> portalPreference() const { return m_portal; }

Q_SIGNALS:
    void changed(bool dark);
    // The first question to the portal has been answered, or failed.
    void portalQueried();

private:
    friend class PortalListener;
    void watchPortal(const QString &busConnectionName);
    void setPortalPreference(std::optional<Preference> preference);

    bool m_paletteDark = false;
    std::optional<Preference> m_portal;
    PortalListener *m_listener = nullptr;
};

} // namespace velkarion::ui
