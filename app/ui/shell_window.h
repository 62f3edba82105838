#pragma once

#include "core/app_config.h"
#include "core/lifecycle.h"

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QDialog;
class QStackedLayout;

namespace velkarion::desktop {
class DesktopBridge;
}
namespace velkarion::engines {
class ServerSupervisor;
}
namespace velkarion::pipeline {
class WorkspaceController;
}

namespace velkarion::ui {

class MainWindowPage;
class PlaceholderMainPage;

// The one top-level window. Its page is the loading page, then the main page, or the failure
// page, each replacing the one before. Closing the window asks the application to quit; the
// window stays until the quit sequence lets the process end.
class ShellWindow final : public QWidget, public core::StartupView
{
    Q_OBJECT
public:
    // Wide enough for the notes beside the input, which keeps the empty window short enough
    // for a 720-pixel-high screen; narrower screens get their whole width.
    static constexpr int kInitialWidth = 940;
    static constexpr int kInitialHeight = 520;
    static constexpr int kMinimumWidth = 540;
    static constexpr int kMinimumHeight = 500;
    // The title bar a window manager is assumed to add before it says.
    static constexpr int kAssumedTitleBar = 40;

    explicit ShellWindow(QWidget *parent = nullptr);

    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    QWidget *currentPage() const;
    // The workspace the main page shows. Until it is given, the main page is a placeholder; a
    // placeholder already shown is replaced. Both must outlive the window's main page.
    void setWorkspace(pipeline::WorkspaceController *controller,
                      engines::ServerSupervisor *supervisor, const core::AppConfig &config);

    // The first-run setup screen, in place of the loading page; the window takes it.
    void showSetup(QWidget *page, const QString &uiLanguage);
    // The settings screen, opened by the main page's settings button and Ctrl+,. The factory
    // makes the dialog for the given parent.
    void setSettingsDialogFactory(std::function<QDialog *(QWidget *parent)> factory)
    {
        m_settingsDialogFactory = std::move(factory);
    }

    // A newer release for the main page's banner; kept until the page exists.
    void showUpdate(const QString &version, const QUrl &link);
    // How the banner opens its link (the desktop channel).
    void setLinkOpener(std::function<QCoro::Task<void>(QString url)> opener) { m_linkOpener = std::move(opener); }

    // The desktop host, which alone pins, grows and minimizes this window when the main page
    // asks; without one the window stays as it is. It must outlive the window's main page.
    void setDesktopBridge(desktop::DesktopBridge *bridge) { m_bridge = bridge; }

    void showLoading(const QString &uiLanguage) override;
    void showFailure(const QString &uiLanguage, const QString &error,
                     const std::optional<QString> &configPath) override;
    void showMain(const QString &uiLanguage) override;
    void showStatus(const QString &text) override;
    void bringToFront() override;
    void quitApplication() override;

Q_SIGNALS:
    // The quit sequence is done; the process may end.
    void applicationQuitRequested();
    // Replace on the main page: the text for the source field.
    void pasteBackRequested(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void replacePage(QWidget *page);
    void applyUiLanguage(const QString &uiLanguage);

    QStackedLayout *m_stack = nullptr;
    void showWorkspacePage();
    // The screen's free area less the window's frame.
    QRect availableRoom() const;

    PlaceholderMainPage *m_mainPage = nullptr;
    MainWindowPage *m_workspacePage = nullptr;
    pipeline::WorkspaceController *m_controller = nullptr;
    engines::ServerSupervisor *m_supervisor = nullptr;
    core::AppConfig m_config;
    std::function<void()> m_closeHandler;
    std::function<QDialog *(QWidget *)> m_settingsDialogFactory;
    std::function<QCoro::Task<void>(QString)> m_linkOpener;
    desktop::DesktopBridge *m_bridge = nullptr;
    std::optional<std::pair<QString, QUrl>> m_update;
    void openDialog(const std::function<QDialog *(QWidget *)> &factory);
    bool m_closing = false;
};

} // namespace velkarion::ui
