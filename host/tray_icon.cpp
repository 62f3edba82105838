#include "tray_icon.h"

#include "desktop_integration.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace velkarion::host {

TrayIcon::TrayIcon(DesktopIntegration &integration, QObject *parent)
    : QObject(parent)
    , m_integration(integration)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_menu = std::make_unique<QMenu>();
    QAction *open = m_menu->addAction(QStringLiteral("Open Velkarion"));
    open->setObjectName(QStringLiteral("open"));
    connect(open, &QAction::triggered, &m_integration, &DesktopIntegration::showWindow);
    QAction *capture = m_menu->addAction(QStringLiteral("Capture selection"));
    capture->setObjectName(QStringLiteral("capture"));
    connect(capture, &QAction::triggered, &m_integration, &DesktopIntegration::startCapture);
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("quit"));
    connect(quit, &QAction::triggered, &m_integration, &DesktopIntegration::requestClose);

    m_icon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_integration.showWindow();
    });
    connect(&m_integration, &DesktopIntegration::labelsChanged, this, &TrayIcon::relabel);
    relabel();
    m_icon->show();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::relabel()
{
    const QVariantMap &labels = m_integration.labels();
    for (QAction *action : m_menu->actions()) {
        const QString label = labels.value(action->objectName()).toString();
        if (!label.isEmpty())
            action->setText(label);
    }
    m_icon->setToolTip(m_integration.title());
}

} // namespace velkarion::host
