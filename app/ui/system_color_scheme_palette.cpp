/*
 * Answers the dark or light question from the application palette alone, sampled once in the
 * constructor. The constructor still announces portalQueried(), so code waiting for that signal
 * works the same way as with a portal.
 */
#include "ui/system_color_scheme.h"

#include <QGuiApplication>
#include <QPalette>

// Builds without Qt D-Bus have only the palette to go by.
namespace velkarion::ui {

SystemColorScheme::SystemColorScheme(QObject *parent)
    : SystemColorScheme(QString(), parent)
{
}

SystemColorScheme::SystemColorScheme(const QString &busConnectionName, QObject *parent)
    : QObject(parent)
{
    const QPalette palette = QGuiApplication::palette();
    // Dark means that the background is darker than the text on it.
    m_paletteDark = palette.color(QPalette::Window).lightness()
        < palette.color(QPalette::WindowText).lightness();
    watchPortal(busConnectionName);
}

SystemColorScheme::~SystemColorScheme() = default;

void SystemColorScheme::watchPortal(const QString &)
{
    // Queued, so that the signal comes after construction, when a caller has had the chance to
    // connect.
    QMetaObject::invokeMethod(this, &SystemColorScheme::portalQueried, Qt::QueuedConnection);
}

bool SystemColorScheme::isDark() const { return m_paletteDark; }

void SystemColorScheme::setPortalPreference(std::optional<Preference> preference)
{
    m_portal = preference;
}

} // namespace velkarion::ui
