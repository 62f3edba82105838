#pragma once

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace velkarion::host {

class DesktopIntegration;

// The tray icon, so a hidden or minimized window is one click away: "Open", "Capture" and
// "Quit" with the labels of the last `localize`, and the product's name as the tooltip. Absent
// on desktops without a tray. Lives on the UI thread.
class TrayIcon final : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(DesktopIntegration &integration, QObject *parent = nullptr);
    ~TrayIcon() override;

private:
    void relabel();

    DesktopIntegration &m_integration;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace velkarion::host
