#include "ui/shell_window.h"

#include "desktop/desktop_bridge.h"
#include "l10n/catalog.h"
#include "l10n/locale_resolution.h"
#include "ui/loading_page.h"
#include "ui/main_window_page.h"
#include "ui/placeholder_main_page.h"
#include "ui/start_failure_page.h"
#include "pipeline/workspace_controller.h"
#include "ui/theme.h"
#include "ui/update_banner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QDialog>
#include <QMenu>
#include <QToolButton>
#include <QScreen>

#include <algorithm>
#include <QStackedLayout>

namespace velkarion::ui {

ShellWindow::ShellWindow(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("shellWindow"));
    setWindowTitle(QStringLiteral("Velkarion"));
    setWindowIcon(productMarkIcon());
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    const QRect room = availableRoom();
    resize(std::min(kInitialWidth, room.width()), std::min(kInitialHeight, room.height()));
}

QRect ShellWindow::availableRoom() const
{
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return { 0, 0, kInitialWidth, kInitialHeight };
    // Before the window manager has framed the window its frame is unknown; assume a title bar.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.isNull())
        frame = QMargins(0, kAssumedTitleBar, 0, 0);
    return where->availableGeometry().marginsRemoved(frame);
}

QWidget *ShellWindow::currentPage() const { return m_stack->currentWidget(); }

void ShellWindow::replacePage(QWidget *page)
{
    QWidget *old = m_stack->currentWidget();
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    if (old == m_mainPage)
        m_mainPage = nullptr;
    if (old == m_workspacePage)
        m_workspacePage = nullptr;
}

void ShellWindow::applyUiLanguage(const QString &uiLanguage)
{
    // Start-up hands over the tag as found (system locale or preference); the catalog and the
    // title follow its normalized code.
    const QString code = l10n::installUiLanguage(uiLanguage);
    setWindowTitle(l10n::productName(code));
}

void ShellWindow::showLoading(const QString &uiLanguage)
{
    applyUiLanguage(uiLanguage);
    replacePage(new LoadingPage);
}

void ShellWindow::showSetup(QWidget *page, const QString &uiLanguage)
{
    applyUiLanguage(uiLanguage);
    replacePage(page);
}

void ShellWindow::showFailure(const QString &uiLanguage, const QString &error,
                              const std::optional<QString> &configPath)
{
    applyUiLanguage(uiLanguage);
    replacePage(new StartFailurePage(error, configPath));
}

void ShellWindow::setWorkspace(pipeline::WorkspaceController *controller,
                               engines::ServerSupervisor *supervisor,
                               const core::AppConfig &config)
{
    m_controller = controller;
    m_supervisor = supervisor;
    m_config = config;
    if (m_mainPage && m_controller)
        showWorkspacePage();
}

void ShellWindow::showWorkspacePage()
{
    const QString status = m_mainPage ? m_mainPage->status() : QString();
    auto *page = new MainWindowPage(*m_controller, m_supervisor, m_config);
    replacePage(page);
    m_workspacePage = page;
    if (!status.isEmpty())
        page->setStatus(status);
    connect(page, &MainWindowPage::quitRequested, this, [this] {
        if (m_closeHandler)
            m_closeHandler();
    });
    // The host answers these with null whatever happens: nothing to wait for.
    connect(page, &MainWindowPage::alwaysOnTopChanged, this, [this](bool onTop) {
        if (m_bridge)
            m_bridge->pin(onTop);
    });
    connect(page, &MainWindowPage::hideRequested, this, [this] {
        if (m_bridge)
            m_bridge->hide();
    });
    connect(page, &MainWindowPage::growHeightRequested, this, [this](int pixels) {
        if (m_bridge)
            m_bridge->growHeight(pixels);
    });
    connect(page, &MainWindowPage::pasteBackRequested, this, &ShellWindow::pasteBackRequested);
    // Typing right away goes into the input.
    page->inputField()->setFocus(Qt::OtherFocusReason);
    if (m_settingsDialogFactory) {
        connect(page, &MainWindowPage::settingsRequested, this, [this] { openDialog(m_settingsDialogFactory); });
        page->settingsButton()->setEnabled(true);
    }
    if (auto *banner = qobject_cast<UpdateBanner *>(page->updateBanner()); banner && m_linkOpener)
        banner->setLinkOpener(m_linkOpener);
    if (m_update)
        page->showUpdate(m_update->first, m_update->second);
}

void ShellWindow::openDialog(const std::function<QDialog *(QWidget *)> &factory)
{
    QDialog *dialog = factory(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ShellWindow::showUpdate(const QString &version, const QUrl &link)
{
    m_update = std::pair(version, link);
    if (m_workspacePage)
        m_workspacePage->showUpdate(version, link);
}

void ShellWindow::showMain(const QString &uiLanguage)
{
    applyUiLanguage(uiLanguage);
    if (m_controller) {
        showWorkspacePage();
        return;
    }
    auto *page = new PlaceholderMainPage;
    replacePage(page);
    m_mainPage = page;
}

void ShellWindow::showStatus(const QString &text)
{
    if (m_workspacePage)
        m_workspacePage->setStatus(text);
    else if (m_mainPage)
        m_mainPage->setStatus(text);
}

void ShellWindow::bringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

void ShellWindow::quitApplication()
{
    m_closing = true;
    Q_EMIT applicationQuitRequested();
}

void ShellWindow::changeEvent(QEvent *event)
{
    // A language installed later (from the settings screen) renames the window too.
    if (event->type() == QEvent::LanguageChange && !l10n::installedUiLanguage().isEmpty())
        setWindowTitle(l10n::productName(l10n::installedUiLanguage()));
    QWidget::changeEvent(event);
}

void ShellWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_closeHandler) {
        event->accept();
        return;
    }
    // The quit sequence decides; the window goes only when the process ends.
    event->ignore();
    m_closeHandler();
}

} // namespace velkarion::ui
