// The main window as a user meets it: its layout at common sizes, its keys, its focus order and
// what a screen reader hears.

#include "ui/main_window_page.h"

#include "desktop/desktop_bridge.h"
#include "desktop_integration.h"
#include "engines/chat_completion_client.h"
#include "in_process_channel.h"
#include "l10n/catalog.h"
#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/shell_window.h"
#include "ui/system_color_scheme.h"
#include "ui/theme_controller.h"
#include "ui/writing_tools_panel.h"

#include "controller_waits.h"
#include "fake_server.h"
#include "test_support.h"
#include "widget_checks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace velkarion;
using namespace velkarion::ui;
using namespace velkarion::test;
using namespace std::chrono_literals;
using core::Json;
using pipeline::WorkspaceController;

namespace {

const QString kAnswer = QStringLiteral(
    "Thanks for the review. I have updated the summary and moved the dates into one table, so "
    "the plan is easier to follow. The budget section now lists each team's share separately, "
    "and the open questions are at the end with an owner for each one. Let me know if anything "
    "else needs a change before Friday.");

Json answer(const QString &text, int delayMs = 0)
{
    return { { "chunks", Json::array({ text.toStdString() }) }, { "finish_reason", "stop" },
        { "delay_ms", delayMs } };
}

// A shell window showing the workspace of a real controller whose lanes all ask one fake server.
struct Workspace
{
    Workspace(int lanes, const Json &responses, std::int64_t autoRunMs = 60000)
        : server(Json { { "responses", responses } })
    {
        config.machineId = QStringLiteral("test-machine");
        config.autoRunMs = autoRunMs;
        config.blind = false;
        for (int i = 0; i < lanes; ++i)
            config.lanes.append({ QStringLiteral("model-%1").arg(i + 1),
                core::EngineSpec::llamaServer(QStringLiteral("/models/m.gguf"), 58940 + i), {} });
        const auto factory = [url = server.baseUrl()](const core::Lane &) -> engines::LaneEngine {
            return [url](engines::ChatPrompt prompt, engines::CancelToken token,
                       engines::TextCallback onText) {
                return askFakeServer(url, std::move(prompt), std::move(token), std::move(onText));
            };
        };
        controller = std::make_unique<WorkspaceController>(config,
            core::DataFolder::openAt(dir.path()), core::AppPreferences {}, factory, sink);
        QObject::connect(controller.get(), &WorkspaceController::requestStarted, controller.get(),
            [this](const QString &, const QString &trigger) { triggers << trigger; });
        window.setDesktopBridge(&bridge);
        window.setWorkspace(controller.get(), nullptr, config);
        window.showMain(QStringLiteral("en"));
        window.show();
        window.activateWindow();
    }

    MainWindowPage *page() const { return qobject_cast<MainWindowPage *>(window.currentPage()); }
    QScrollArea *scroll() const { return page()->findChild<QScrollArea *>(QStringLiteral("pageScroll")); }

    bool runWith(const QString &text)
    {
        page()->inputField()->setPlainText(text);
        controller->run(QStringLiteral("test"));
        return waitForAllLanesDone(*controller);
    }

    QTemporaryDir dir;
    FakeServer server;
    core::AppConfig config;
    pipeline::NullEventSink sink;
    std::unique_ptr<WorkspaceController> controller;
    ShellWindow window;
    // The window's host as the product has it: the host alone grows, pins and minimizes it.
    host::DesktopIntegration integration { window, host::makeClipboardOnlyPlatform() };
    host::InProcessChannel channel { integration };
    desktop::DesktopBridge bridge { channel };
    QStringList triggers;
};

// Layouts settle through posted events.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The window in light and dark as <name>-light.png and <name>-dark.png.
void saveCorner(QWidget *window, ThemeController &theme, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    for (const bool dark : { false, true }) {
        theme.setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        if (theme.runningTransitions() > 0) {
            QSignalSpy finished(&theme, &ThemeController::transitionFinished);
            ASSERT_TRUE(finished.wait(2000));
        }
        settle();
        const QString path = folder + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
        ASSERT_TRUE(window->grab().toImage().save(path)) << path.toStdString();
    }
    theme.setMode(ThemeMode::Light);
}

struct Restore
{
    ~Restore() { l10n::installUiLanguage(QStringLiteral("en")); }
};

} // namespace

TEST(WindowLayout, EverySizeShowsTheFirstCardWholeCardsAndNoCutText)
{
    Restore restore;
    ThemeController theme(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    const QList<QSize> sizes { { 720, 700 }, { 900, 700 }, { 1280, 720 }, { 1920, 1080 } };
    for (const int lanes : { 1, 2, 4 }) {
        Workspace workspace(lanes, Json::array({ answer(kAnswer) }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace.window));
        for (const char *language : { "en", "ko" }) {
            l10n::installUiLanguage(QString::fromLatin1(language));
            for (const QSize &size : sizes) {
                SCOPED_TRACE(QStringLiteral("%1 lanes, %2, %3×%4")
                                 .arg(lanes)
                                 .arg(QLatin1String(language))
                                 .arg(size.width())
                                 .arg(size.height())
                                 .toStdString());
                // The largest size stands for a maximised window: the screen less the frame.
                const QMargins frame(workspace.window.geometry().left() - workspace.window.frameGeometry().left(),
                    workspace.window.geometry().top() - workspace.window.frameGeometry().top(),
                    workspace.window.frameGeometry().right() - workspace.window.geometry().right(),
                    workspace.window.frameGeometry().bottom() - workspace.window.geometry().bottom());
                const QSize room = workspace.window.screen()->availableGeometry().marginsRemoved(frame).size();
                workspace.window.resize(size.boundedTo(room));
                settle();
                ASSERT_TRUE(workspace.runWith(QStringLiteral("thx for review %1 %2")
                                                  .arg(size.width())
                                                  .arg(QLatin1String(language))));
                settle();
                MainWindowPage *page = workspace.page();
                QScrollArea *scroll = workspace.scroll();
                ASSERT_TRUE(scroll);
                QWidget *viewport = scroll->viewport();
                ASSERT_EQ(page->cards().size(), lanes);

                const int top = page->cards().first()->mapTo(viewport, QPoint()).y();
                EXPECT_GE(top, 0);
                EXPECT_LT(top + 40, viewport->height())
                    << "first card below the fold in a window of " << workspace.window.width() << "×"
                    << workspace.window.height() << " scrolled " << scroll->verticalScrollBar()->value()
                    << " of " << scroll->verticalScrollBar()->maximum();

                for (int i = 0; i < lanes; ++i) {
                    QPlainTextEdit *text = page->cardEditor(i);
                    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0)
                        << "card " << i << " scrolls its own text";
                    EXPECT_EQ(text->toPlainText(), kAnswer);
                }
                EXPECT_LE(scroll->widget()->width(), viewport->width());
                expectNoClippedText(page, &workspace.window);
                // Composing names its task and its run button with longer words.
                workspace.controller->setTask(pipeline::WritingTask::Compose);
                settle();
                EXPECT_EQ(clippedTexts(page, &workspace.window), QStringList()) << "composing";
                workspace.controller->setTask(pipeline::WritingTask::Rewrite);
                settle();

                const QRect screen = workspace.window.screen()->availableGeometry();
                EXPECT_TRUE(screen.contains(workspace.window.frameGeometry()))
                    << "window larger than the screen";

                const bool smallest = size == sizes.first() && lanes == 1;
                const bool largest = size == sizes.last() && lanes == 4;
                if (smallest || largest)
                    saveCorner(&workspace.window, theme,
                        QStringLiteral("window-%1x%2-%3lanes-%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(lanes)
                            .arg(QLatin1String(language)));
            }
        }
    }
}

TEST(WindowLayout, TheWindowOpensWithinTheScreenAndNotBelowItsMinimum)
{
    Workspace workspace(2, Json::array({ answer(kAnswer) }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace.window));
    settle();
    const QRect screen = workspace.window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(workspace.window.frameGeometry()))
        << screen.width() << "x" << screen.height() << " "
        << workspace.window.frameGeometry().x() << "," << workspace.window.frameGeometry().y()
        << " " << workspace.window.frameGeometry().width() << "x"
        << workspace.window.frameGeometry().height();
    EXPECT_EQ(workspace.window.minimumSize(), QSize(540, 500));
    workspace.window.resize(200, 100);
    EXPECT_EQ(workspace.window.size(), QSize(540, 500));
    // A banner asks for more room; the window grows at most to the screen.
    workspace.page()->showUpdate(QStringLiteral("9.9.9"), QUrl(QStringLiteral("https://example.invalid")));
    settle();
    EXPECT_TRUE(screen.contains(workspace.window.frameGeometry()));
}

// The tallest band of the page's column, between its top and the bottom of `last`, in which
// nothing is drawn: no text, control, field or outlined box.
int tallestEmptyBand(QWidget *column, QWidget *last)
{
    QList<QPair<int, int>> covered;
    for (QWidget *widget : column->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(column) || widget->height() <= 1)
            continue;
        const bool drawn = qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QSlider *>(widget)
            || widget->property(role::kProperty).toString() == QLatin1String(role::kPlaceholder)
            || widget->property(role::kProperty).toString() == QLatin1String(role::kBox);
        if (!drawn)
            continue;
        const int top = widget->mapTo(column, QPoint()).y();
        covered.append({ top, top + widget->height() });
    }
    std::sort(covered.begin(), covered.end());
    const int bottom = last->mapTo(column, QPoint()).y() + last->height();
    int reached = 0;
    int tallest = 0;
    for (const auto &[top, end] : covered) {
        if (top >= bottom)
            break;
        tallest = std::max(tallest, top - reached);
        reached = std::max(reached, end);
    }
    return tallest;
}

// A new user's first window, empty, on common laptop screens: it is no taller than its content
// needs, and the input, the run row, the result area, the actions and the status line are in view
// without scrolling, with no tall empty band among them.
TEST(WindowLayout, TheEmptyFirstWindowShowsEverythingImportantWithoutScrolling)
{
    Restore restore;
    ThemeController theme(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    for (const char *language : { "en", "ko" }) {
        SCOPED_TRACE(language);
        l10n::installUiLanguage(QString::fromLatin1(language));
        Workspace workspace(1, Json::array({ answer(kAnswer) }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace.window));
        settle();
        MainWindowPage *page = workspace.page();
        QScrollArea *scroll = workspace.scroll();
        QWidget *column = scroll->widget();
        // Grown to what the content needs on a screen with room, and no further (give or take
        // a line: the growth is measured while a scroll bar still narrows the page).
        ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() == 0; }));
        EXPECT_LE(scroll->viewport()->height() - column->heightForWidth(scroll->viewport()->width()),
            page->inputField()->fontMetrics().lineSpacing())
            << "window taller than its content";
        page->setStatus(QStringLiteral("Copied"));

        // The laptop screens, less a window manager's title bar.
        for (const QSize screen : { QSize(1366, 768), QSize(1280, 720) }) {
            SCOPED_TRACE(QStringLiteral("%1×%2").arg(screen.width()).arg(screen.height()).toStdString());
            workspace.window.resize(std::min(ShellWindow::kInitialWidth, screen.width()), screen.height() - 30);
            settle();
            scroll->verticalScrollBar()->setValue(0);
            const QRect view(QPoint(), scroll->viewport()->size());
            for (QWidget *important : { static_cast<QWidget *>(page->inputField()),
                     static_cast<QWidget *>(page->runButton()),
                     page->findChild<QWidget *>(QStringLiteral("resultPlaceholder")),
                     static_cast<QWidget *>(page->copyButton()),
                     page->findChild<QWidget *>(QStringLiteral("statusLine")) }) {
                ASSERT_TRUE(important);
                const QRect where(important->mapTo(scroll->viewport(), QPoint()), important->size());
                EXPECT_TRUE(view.contains(where))
                    << important->objectName().toStdString() << " at " << where.y() << "+"
                    << where.height() << " in a view " << view.height() << " high";
            }
            EXPECT_LT(tallestEmptyBand(column, page->findChild<QWidget *>(QStringLiteral("statusLine"))), 40);
        }
    }
}

TEST(WindowKeys, AFreshWindowTakesTypingInTheInput)
{
    Workspace workspace(1, Json::array({ answer(kAnswer) }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.window));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), workspace.page()->inputField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hello"));
    EXPECT_EQ(workspace.controller->input(), QStringLiteral("hello"));
}

// The window does not pin or minimize itself: the keys reach it through its host.
TEST(WindowKeys, PinAndEscapeActOnTheWindowThroughItsHost)
{
    Workspace workspace(1, Json::array({ answer(kAnswer) }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.window));
    settle();
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    for (const bool onTop : { true, false }) {
        QTest::keyClick(workspace.page()->inputField(), Qt::Key_P, ctrlShift);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return workspace.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop;
        })) << "on top: " << onTop;
        EXPECT_TRUE(workspace.window.isVisible());
    }
    QTest::keyClick(workspace.page()->inputField(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.window.isMinimized(); }));
}

// Which control has the focus, which key, and what must follow.
TEST(WindowKeys, EachKeyActsWhereTheFocusIs)
{
    Workspace workspace(2, Json::array({ answer(kAnswer) }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.window));
    workspace.window.resize(1280, 720);
    settle();
    MainWindowPage *page = workspace.page();
    WorkspaceController &controller = *workspace.controller;
    QSignalSpy hidden(page, &MainWindowPage::hideRequested);
    ASSERT_TRUE(workspace.runWith(QStringLiteral("thx for review")));
    settle();

    const auto meaningEditor = [&]() -> QPlainTextEdit * {
        return page->findChild<QPlainTextEdit *>(QStringLiteral("meaningEditor"));
    };
    const auto openNote = [&]() -> QWidget * {
        page->inputField()->setFocus();
        QTest::keyClick(page->inputField(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        return meaningEditor();
    };

    struct Case
    {
        const char *name;
        std::function<QWidget *()> focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> expect;
    };
    const QString sentinel = QStringLiteral("clipboard before");
    const std::vector<Case> cases {
        { "input Ctrl+Enter copies the selected result", [&] { return page->inputField(); },
            Qt::Key_Return, Qt::ControlModifier,
            [&] {
                EXPECT_EQ(QApplication::clipboard()->text(), kAnswer);
                EXPECT_EQ(page->copyButton()->text().contains(QStringLiteral("Copied")), true)
                    << page->copyButton()->text().toStdString();
            } },
        { "note editor Ctrl+Enter finishes the note, not the window", openNote, Qt::Key_Return,
            Qt::ControlModifier,
            [&] {
                EXPECT_EQ(QApplication::clipboard()->text(), sentinel);
                EXPECT_FALSE(meaningEditor());
                EXPECT_TRUE(page->writingTools()->editingKey().isEmpty());
            } },
        { "note editor Escape closes the editor, the window stays", openNote, Qt::Key_Escape,
            Qt::NoModifier,
            [&] {
                EXPECT_EQ(hidden.count(), 0);
                EXPECT_FALSE(meaningEditor());
            } },
        { "note editor Ctrl+Shift+E says why the task stays", openNote, Qt::Key_E,
            Qt::ControlModifier | Qt::ShiftModifier,
            [&] {
                EXPECT_EQ(controller.task(), pipeline::WritingTask::Rewrite);
                EXPECT_FALSE(page->status().isEmpty());
            } },
        { "input Ctrl+2 picks the second language", [&] { return page->inputField(); },
            Qt::Key_2, Qt::ControlModifier,
            [&] { EXPECT_EQ(controller.language().code, controller.chosenLanguages().value(1)); } },
        { "evaluation note Ctrl+Shift+X flips Don't log", [&] { return page->noteField(); },
            Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier,
            [&] { EXPECT_TRUE(controller.doNotLog()); } },
        { "input Escape hides the window", [&] { return page->inputField(); }, Qt::Key_Escape,
            Qt::NoModifier, [&] { EXPECT_EQ(hidden.count(), 1); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::clipboard()->setText(sentinel);
        QWidget *target = c.focus();
        ASSERT_TRUE(target);
        target->setFocus();
        QTest::keyClick(target, c.key, c.modifiers);
        settle();
        c.expect();
    }
}

TEST(WindowKeys, TabGoesFromTheInputThroughEveryControl)
{
    Workspace workspace(2, Json::array({ answer(kAnswer) }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.window));
    workspace.window.resize(1280, 720);
    settle();
    ASSERT_TRUE(workspace.runWith(QStringLiteral("thx for review")));
    settle();
    MainWindowPage *page = workspace.page();
    page->inputField()->setFocus();

    QList<QWidget *> order;
    for (int i = 0; i < 80; ++i) {
        QWidget *focused = QApplication::focusWidget();
        if (order.contains(focused))
            break;
        order << focused;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    ASSERT_GE(order.size(), 2);
    EXPECT_EQ(order.first(), page->inputField());
    // Right after the input come the tools that act on it and the run button.
    EXPECT_EQ(order.value(1)->objectName(), QStringLiteral("addContextButton"));
    EXPECT_TRUE(order.contains(page->runButton()));
    EXPECT_LT(order.indexOf(page->runButton()), order.indexOf(page->cardEditor(0)));
    EXPECT_LT(order.indexOf(page->cardEditor(0)), order.indexOf(page->copyButton()));

    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&workspace.window) || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        EXPECT_TRUE(order.contains(widget))
            << "not reached by Tab: " << widget->metaObject()->className() << " "
            << widget->objectName().toStdString() << " "
            << QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).toStdString();
    }
    for (QPushButton *chip : page->languageChips())
        EXPECT_TRUE(order.contains(chip));
}

// Every control the keyboard reaches tells a screen reader what it is in words.
TEST(WindowAccessibility, EveryFocusableControlHasAWordedName)
{
    Restore restore;
    Workspace workspace(2, Json::array({ answer(kAnswer) }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace.window));
    workspace.window.resize(1280, 720);
    settle();
    ASSERT_TRUE(workspace.runWith(QStringLiteral("thx for review")));
    // A note being edited shows the panel's row controls too.
    workspace.page()->inputField()->setFocus();
    QTest::keyClick(workspace.page()->inputField(), Qt::Key_C,
        Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    for (const char *language : { "en", "ko" }) {
        SCOPED_TRACE(language);
        l10n::installUiLanguage(QString::fromLatin1(language));
        settle();
        for (QWidget *widget : workspace.window.findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(&workspace.window) || widget->focusPolicy() == Qt::NoFocus)
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_TRUE(accessible);
            const QString name = accessible->text(QAccessible::Name);
            const QString what = QStringLiteral("%1 %2 \"%3\"")
                                     .arg(QLatin1String(widget->metaObject()->className()),
                                         widget->objectName(), name);
            EXPECT_TRUE(std::any_of(name.cbegin(), name.cend(),
                            [](QChar c) { return c.isLetter(); }))
                << "no worded name: " << what.toStdString();
            for (const QString &glyph : { QStringLiteral("▾"), QStringLiteral("⇧"),
                     QStringLiteral("↩"), QStringLiteral("×") })
                EXPECT_FALSE(name.contains(glyph)) << what.toStdString();
        }
    }
}

// How many pixels of two grabs of one widget differ plainly (more than a faint shade).
static int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green())
                    + std::abs(p.blue() - q.blue()) > 60)
                ++count;
        }
    return count;
}

// A keyboard user sees where the focus is: every control the Tab key reaches looks different
// with the focus than without it, in both themes.
TEST(WindowFocus, EveryFocusableControlShowsTheFocus)
{
    ThemeController theme(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    Workspace workspace(2, Json::array({ answer(kAnswer) }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.window));
    workspace.window.resize(1280, 720);
    settle();
    ASSERT_TRUE(workspace.runWith(QStringLiteral("thx for review")));
    MainWindowPage *page = workspace.page();
    // A note being edited shows the panel's row controls too.
    page->inputField()->setFocus();
    QTest::keyClick(page->inputField(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    ASSERT_TRUE(page->findChild<QPlainTextEdit *>(QStringLiteral("meaningEditor")));

    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        theme.setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        if (theme.runningTransitions() > 0) {
            QSignalSpy finished(&theme, &ThemeController::transitionFinished);
            ASSERT_TRUE(finished.wait(2000));
        }
        settle();
        QSet<QString> kinds;
        for (QWidget *widget : workspace.window.findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(&workspace.window) || !widget->isEnabled()
                || !(widget->focusPolicy() & Qt::TabFocus))
                continue;
            const QString what = QStringLiteral("%1 %2 \"%3\"").arg(
                QLatin1String(widget->metaObject()->className()), widget->objectName(),
                QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name));
            kinds << QLatin1String(widget->metaObject()->className())
                    + widget->property(role::kProperty).toString();
            // The focus parked on another control, then brought here as the Tab key brings it.
            QWidget *elsewhere = widget == page->noteField() ? page->inputField() : page->noteField();
            elsewhere->setFocus(Qt::TabFocusReason);
            settle();
            const QImage without = widget->grab().toImage();
            widget->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_TRUE(widget->hasFocus()) << what.toStdString();
            const QImage with = widget->grab().toImage();
            // At least a line along the control's shorter side changes.
            EXPECT_GE(differingPixels(without, with), std::min(widget->width(), widget->height()))
                << "no visible focus: " << what.toStdString();
        }
        // Filled, text and icon buttons, chips, fields, the slider and the check box all took part.
        for (const char *kind : { "QPushButtonfilled", "QPushButtontext", "QPushButtonchip",
                 "QToolButtonicon", "QSlider", "QCheckBox" })
            EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << kind;
    }
    theme.setMode(ThemeMode::Light);
}

TEST(WindowCards, AnEditedCardSurvivesAnotherLanesEnd)
{
    // The first lane to ask answers at once, the second slowly.
    Workspace workspace(2, Json::array({ answer(QStringLiteral("Fast answer.")),
                                         answer(QStringLiteral("Slow answer."), 400) }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.window));
    MainWindowPage *page = workspace.page();
    page->inputField()->setPlainText(QStringLiteral("thx"));
    workspace.controller->run(QStringLiteral("test"));
    int fast = -1;
    ASSERT_TRUE(waitForController(*workspace.controller, [&] {
        const auto &lanes = workspace.controller->laneResults();
        for (int i = 0; i < lanes.size(); ++i)
            if (lanes[i].done)
                fast = i;
        return fast >= 0;
    }));
    ASSERT_FALSE(workspace.controller->laneResults()[1 - fast].done);
    settle();
    QPlainTextEdit *editor = page->cardEditor(fast);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" Edited"));
    ASSERT_TRUE(waitForAllLanesDone(*workspace.controller));
    settle();
    EXPECT_EQ(page->cardEditor(fast), editor) << "the card was made again";
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Fast answer. Edited"));
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->textCursor().position(), editor->toPlainText().size());
}

TEST(WindowCards, OneNoteEditSendsOneRequest)
{
    Workspace workspace(1, Json::array({ answer(QStringLiteral("Rewritten.")) }), 60);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace.window));
    workspace.window.resize(1280, 720);
    MainWindowPage *page = workspace.page();
    page->inputField()->setFocus();
    QTest::keyClicks(page->inputField(), QStringLiteral("pls check the launch date"));
    ASSERT_TRUE(waitForAllLanesDone(*workspace.controller));
    ASSERT_EQ(workspace.triggers, QStringList { QStringLiteral("auto") });

    QTest::keyClick(page->inputField(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    auto *editor = page->findChild<QPlainTextEdit *>(QStringLiteral("meaningEditor"));
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("the public launch"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitForController(*workspace.controller,
        [&] { return workspace.triggers.size() >= 2 && !workspace.controller->laneRunning(); }));
    // Nothing is left to ask again.
    EXPECT_FALSE(page->writingTools()->applyPending());
    EXPECT_EQ(workspace.triggers, (QStringList { QStringLiteral("auto"), QStringLiteral("guidance") }));
    EXPECT_EQ(workspace.server.requests().size(), 2u);
}
