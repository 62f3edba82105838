#include "ui/main_window_page.h"

#include "engines/chat_completion_client.h"
#include "engines/server_supervisor.h"
#include "l10n/catalog.h"
#include "pipeline/languages.h"
#include "pipeline/rating_report.h"
#include "pipeline/target_conversion.h"
#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/column_layout.h"
#include "ui/evaluation_box.h"
#include "ui/result_card.h"
#include "ui/shell_window.h"
#include "ui/system_color_scheme.h"
#include "ui/theme_controller.h"
#include "ui/update_banner.h"
#include "ui/writing_tools_panel.h"

#include "fake_server.h"
#include "controller_waits.h"
#include "test_support.h"
#include "widget_checks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace velkarion;
using namespace velkarion::ui;
using namespace velkarion::test;
using namespace std::chrono_literals;
using core::Json;
using engines::CancelToken;
using engines::ChatPrompt;
using engines::GenerationResult;
using engines::TextCallback;
using pipeline::OutputTarget;
using pipeline::WorkspaceController;
using test::FakeServer;

namespace {

Json answer(const QStringList &chunks, int delayMs = 0)
{
    Json list = Json::array();
    for (const QString &chunk : chunks)
        list.push_back(chunk.toStdString());
    return { { "chunks", list }, { "finish_reason", "stop" }, { "delay_ms", delayMs } };
}

// The page over a real controller whose lanes all talk to one fake server.
class MainWindow : public testing::Test
{
protected:
    void start(const Json &responses, int lanes = 1, std::int64_t autoRunMs = 60000,
               QSize size = { 760, 720 })
    {
        server = std::make_unique<FakeServer>(Json { { "responses", responses } });
        // Streamed text shows at the next turn of the event loop.
        ResultCard::streamRefresh = std::chrono::milliseconds(0);
        config.machineId = QStringLiteral("test-machine");
        config.autoRunMs = autoRunMs;
        for (int i = 0; i < lanes; ++i)
            config.lanes.append({ QStringLiteral("tag-%1").arg(i),
                core::EngineSpec::llamaServer(QStringLiteral("/models/m.gguf"), 58940 + i), {} });
        const auto factory = [url = server->baseUrl()](const core::Lane &) -> engines::LaneEngine {
            return [url](ChatPrompt prompt, CancelToken token, TextCallback onText) {
                return askFakeServer(url, std::move(prompt), std::move(token), std::move(onText));
            };
        };
        controller = std::make_unique<WorkspaceController>(config,
            core::DataFolder::openAt(dir.path()), core::AppPreferences {}, factory, sink);
        QObject::connect(controller.get(), &WorkspaceController::requestStarted,
            [this](const QString &, const QString &trigger) { triggers << trigger; });
        if (withSupervisor)
            supervisor = std::make_unique<engines::ServerSupervisor>(config, dir.path());
        page = std::make_unique<MainWindowPage>(*controller, supervisor.get(), config);
        page->resize(size);
        if (beforeShow)
            beforeShow(*page);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->activateWindow();
        page->inputField()->setFocus();
    }

    bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 15s)
    {
        return waitForController(*controller, done, limit);
    }

    bool allLanesDone() { return waitForAllLanesDone(*controller); }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(page->inputField(), key, modifiers);
    }

    QTemporaryDir dir;
    core::AppConfig config;
    std::unique_ptr<FakeServer> server;
    pipeline::NullEventSink sink;
    std::unique_ptr<WorkspaceController> controller;
    bool withSupervisor = false;
    std::unique_ptr<engines::ServerSupervisor> supervisor;
    std::unique_ptr<MainWindowPage> page;
    std::function<void(MainWindowPage &)> beforeShow;
    QStringList triggers;
};

} // namespace

TEST_F(MainWindow, TypingRunsOnceAndTheAnswerStreamsIntoTheCard)
{
    start(Json::array({ answer({ QStringLiteral("Hello "), QStringLiteral("there, "),
                                 QStringLiteral("friend.") }, 60) }),
          1, 200);
    EXPECT_TRUE(page->placeholderShown());
    EXPECT_EQ(page->serverStatusText(), QStringLiteral("Model 1: checking"));

    QStringList seen;
    QObject::connect(controller.get(), &WorkspaceController::laneChanged, page.get(),
                     [&] { seen << page->cardText(0); });
    QTest::keyClicks(page->inputField(), QStringLiteral("hello there friend"));
    EXPECT_EQ(controller->input(), QStringLiteral("hello there friend"));
    ASSERT_TRUE(allLanesDone());

    EXPECT_EQ(triggers, QStringList { QStringLiteral("auto") });
    EXPECT_FALSE(page->placeholderShown());
    ASSERT_EQ(page->cards().size(), 1);
    EXPECT_EQ(page->cardText(0), QStringLiteral("Hello there, friend."));
    // The card showed the answer while it was still arriving.
    EXPECT_TRUE(std::any_of(seen.cbegin(), seen.cend(), [](const QString &text) {
        return !text.isEmpty() && text.size() < 20 && QStringLiteral("Hello there, friend.").startsWith(text);
    })) << seen.join(u'|').toStdString();
}

TEST_F(MainWindow, PlaceholderFollowsTheServerStatusUnderModelTags)
{
    config.blind = false;
    withSupervisor = true;
    start(Json::array({ answer({ QStringLiteral("x") }) }), 2);
    EXPECT_EQ(page->serverStatusText(), QStringLiteral("tag-0: checking\ntag-1: checking"));
    // No model file at the configured path: each lane ends there.
    const QString expected = QStringLiteral("tag-0: Model file missing\ntag-1: Model file missing");
    QSignalSpy changes(supervisor.get(), &engines::ServerSupervisor::statusChanged);
    test::runTask(supervisor->startAll());
    while (page->serverStatusText() != expected && changes.wait(10000)) { }
    EXPECT_EQ(page->serverStatusText(), expected);
    EXPECT_TRUE(page->placeholderShown());
}

TEST_F(MainWindow, TheShellSwapsItsPlaceholderForTheWorkspaceOnceGiven)
{
    start(Json::array({ answer({ QStringLiteral("x") }) }));
    ShellWindow window;
    window.showMain(QStringLiteral("en"));
    EXPECT_EQ(window.currentPage()->objectName(), QStringLiteral("placeholderMainPage"));
    window.showStatus(QStringLiteral("Could not save: disk full"));

    window.setWorkspace(controller.get(), nullptr, config);
    auto *shown = qobject_cast<MainWindowPage *>(window.currentPage());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->status(), QStringLiteral("Could not save: disk full"));
    window.showStatus(QStringLiteral("later"));
    EXPECT_EQ(shown->status(), QStringLiteral("later"));
    // Shown again later (as after setup), the main page is the workspace at once.
    window.showLoading(QStringLiteral("en"));
    window.showMain(QStringLiteral("en"));
    EXPECT_NE(qobject_cast<MainWindowPage *>(window.currentPage()), nullptr);
}

TEST_F(MainWindow, CtrlRRunsUnlessComposingAndStopShowsStopped)
{
    start(Json::array({ answer({ QStringLiteral("One"), QStringLiteral(" two") }, 3000) }));
    QTest::keyClicks(page->inputField(), QStringLiteral("some text"));
    EXPECT_TRUE(triggers.isEmpty());

    // An input-method composition in progress holds Ctrl+R back.
    QInputMethodEvent preedit(QStringLiteral("ㅎ"), {});
    QApplication::sendEvent(page->inputField(), &preedit);
    EXPECT_TRUE(controller->composing());
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(triggers.isEmpty());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("한"));
    QApplication::sendEvent(page->inputField(), &commit);
    EXPECT_FALSE(controller->composing());
    EXPECT_EQ(controller->input(), QStringLiteral("some text한"));

    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(triggers, QStringList { QStringLiteral("edit") });
    ASSERT_TRUE(waitUntil([this] { return page->stopButton()->isVisible(); }));
    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(allLanesDone());
    EXPECT_EQ(page->cardText(0), QStringLiteral("⚠ Stopped."));
}

TEST_F(MainWindow, ShortcutsChangeTheChoicesTheTableNames)
{
    start(Json::array({ answer({ QStringLiteral("x") }) }));
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString language;
        int tone;
        OutputTarget target;
        pipeline::WritingTask task;
    };
    using T = OutputTarget;
    using W = pipeline::WritingTask;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const QString en = QStringLiteral("en");
    const QString ko = QStringLiteral("ko");
    // Applied in order, each from the state the one before left.
    const Case cases[] = {
        { "Alt+3 on English", Qt::Key_3, alt, en, 3, T::Plain, W::Rewrite },
        { "Alt+4 beyond English's levels", Qt::Key_4, alt, en, 3, T::Plain, W::Rewrite },
        { "Ctrl+Shift+[", Qt::Key_BracketLeft, ctrlShift, en, 2, T::Plain, W::Rewrite },
        { "Ctrl+Shift+]", Qt::Key_BracketRight, ctrlShift, en, 3, T::Plain, W::Rewrite },
        { "Ctrl+Shift+] at the top", Qt::Key_BracketRight, ctrlShift, en, 3, T::Plain,
          W::Rewrite },
        { "Ctrl+2", Qt::Key_2, ctrl, ko, 2, T::Plain, W::Rewrite },
        { "Alt+4 on Korean", Qt::Key_4, alt, ko, 4, T::Plain, W::Rewrite },
        { "Ctrl+5 without a fifth language", Qt::Key_5, ctrl, ko, 4, T::Plain, W::Rewrite },
        { "Ctrl+Shift+4", Qt::Key_4, ctrlShift, ko, 4, T::Email, W::Rewrite },
        { "Ctrl+Shift+^ (shifted 6)", Qt::Key_AsciiCircum, ctrlShift, ko, 4, T::Speaking,
          W::Rewrite },
        { "Ctrl+Shift+7 beyond the targets", Qt::Key_7, ctrlShift, ko, 4, T::Speaking,
          W::Rewrite },
        { "Ctrl+Shift+2", Qt::Key_2, ctrlShift, ko, 4, T::Slack, W::Rewrite },
        { "Ctrl+Shift+E", Qt::Key_E, ctrlShift, ko, 4, T::Slack, W::Compose },
        { "Ctrl+1", Qt::Key_1, ctrl, en, 3, T::Slack, W::Compose },
        { "Ctrl+Shift+E back", Qt::Key_E, ctrlShift, en, 3, T::Slack, W::Rewrite },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        key(c.key, c.modifiers);
        EXPECT_EQ(controller->language().code, c.language);
        EXPECT_EQ(controller->toneLevel(), c.tone);
        EXPECT_EQ(controller->target(), c.target);
        EXPECT_EQ(controller->task(), c.task);
        // Handled keys never reach the field.
        EXPECT_EQ(page->inputField()->toPlainText(), QString());
    }
    EXPECT_FALSE(controller->doNotLog());
    key(Qt::Key_X, ctrlShift);
    EXPECT_TRUE(controller->doNotLog());
    // The controls follow.
    EXPECT_TRUE(page->languageChips().at(0)->isChecked());
    EXPECT_FALSE(page->languageChips().at(1)->isChecked());
    EXPECT_EQ(page->toneSlider()->value(), 3);
    EXPECT_TRUE(page->targetButton()->text().startsWith(QStringLiteral("Slack  Ctrl+Shift+2")));
    EXPECT_TRUE(triggers.isEmpty());
}

TEST_F(MainWindow, HistoryButtonsBringBackEarlierInput)
{
    start(Json::array({ answer({ QStringLiteral("Done.") }) }));
    EXPECT_FALSE(page->previousButton()->isEnabled());
    for (const QString &text : { QStringLiteral("first"), QStringLiteral("second") }) {
        page->inputField()->selectAll();
        QTest::keyClicks(page->inputField(), text);
        key(Qt::Key_R, Qt::ControlModifier);
        ASSERT_TRUE(allLanesDone());
    }
    EXPECT_TRUE(page->previousButton()->isEnabled());
    EXPECT_FALSE(page->nextButton()->isEnabled());

    QTest::mouseClick(page->previousButton(), Qt::LeftButton);
    EXPECT_EQ(page->inputField()->toPlainText(), QStringLiteral("first"));
    EXPECT_TRUE(page->placeholderShown());
    EXPECT_FALSE(page->previousButton()->isEnabled());
    EXPECT_TRUE(page->nextButton()->isEnabled());
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    EXPECT_EQ(page->inputField()->toPlainText(), QStringLiteral("second"));
    EXPECT_EQ(controller->input(), QStringLiteral("second"));
}

TEST_F(MainWindow, LanguageChipsRemoveAllButEnglish)
{
    start(Json::array({ answer({ QStringLiteral("x") }) }));
    controller->setChosenLanguages({ QStringLiteral("en"), QStringLiteral("ko"),
                                     QStringLiteral("fr") });
    ASSERT_EQ(page->languageChips().size(), 3);
    const auto removeButton = [this](int index) {
        return page->languageChips().at(index)->findChild<QToolButton *>();
    };
    EXPECT_EQ(removeButton(0), nullptr);
    ASSERT_NE(removeButton(1), nullptr);

    // Removing the current language makes English current.
    QTest::mouseClick(page->languageChips().at(1), Qt::LeftButton);
    EXPECT_EQ(controller->language().code, QStringLiteral("ko"));
    QTest::mouseClick(removeButton(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return controller->chosenLanguages().size() == 2; }));
    EXPECT_EQ(controller->language().code, QStringLiteral("en"));
    EXPECT_EQ(controller->chosenLanguages(),
              (QStringList { QStringLiteral("en"), QStringLiteral("fr") }));
    ASSERT_EQ(page->languageChips().size(), 2);
    EXPECT_TRUE(page->languageChips().at(0)->isChecked());
    EXPECT_TRUE(page->languageChips().at(1)->text().startsWith(QStringLiteral("Français")))
        << page->languageChips().at(1)->text().toStdString();
}

TEST_F(MainWindow, CardsStandSideBySideOnlyWhenWideWithFewLanes)
{
    struct Case
    {
        int lanes;
        int width;
        bool sideBySide;
    };
    const Case cases[] = { { 3, 700, true }, { 2, 660, false }, { 4, 900, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lanes);
        SCOPED_TRACE(c.width);
        config = {};
        triggers.clear();
        start(Json::array({ answer({ QStringLiteral("Fine.") }) }), c.lanes, 60000,
              { c.width, 900 });
        QTest::keyClicks(page->inputField(), QStringLiteral("fine"));
        key(Qt::Key_R, Qt::ControlModifier);
        ASSERT_TRUE(allLanesDone());
        ASSERT_EQ(page->cards().size(), c.lanes);
        EXPECT_EQ(page->cardsSideBySide(), c.sideBySide);
        QApplication::processEvents(); // pending layout requests
        const auto cards = page->cards();
        const auto top = [this](QWidget *card) { return card->mapTo(page.get(), QPoint()).y(); };
        if (c.sideBySide) {
            EXPECT_EQ(top(cards[0]), top(cards[1]));
        } else {
            EXPECT_LT(top(cards[0]), top(cards[1]));
            // A stacked card is as tall as its text, not a fixed share of the window.
            EXPECT_LT(cards[0]->parentWidget()->height(), 200);
        }
    }
}

TEST_F(MainWindow, CopyConvertsForTheTargetAndSaysCopied)
{
    start(Json::array({ answer({ QStringLiteral("Use **bold** here.") }) }));
    key(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier); // Slack
    EXPECT_FALSE(page->copyButton()->isEnabled());
    QTest::keyClicks(page->inputField(), QStringLiteral("use bold"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    EXPECT_TRUE(page->copyButton()->isEnabled());

    QApplication::clipboard()->clear();
    key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    const QString expected = pipeline::convertForTarget(controller->laneResults()[0].shownText,
                                                        controller->renderFormat(),
                                                        OutputTarget::Slack);
    EXPECT_NE(expected, controller->laneResults()[0].shownText);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_EQ(page->status(), QStringLiteral("Copied"));
}

// A very long single-line answer is shown in several blocks; what the window copies, pastes back
// and keeps after an edit is still exactly the answer.
TEST_F(MainWindow, AVeryLongLineIsCopiedExactlyAfterAnEdit)
{
    QString line;
    while (line.size() < 3 * ResultCard::kDisplayLineLength)
        line += QString::fromUtf8("Keep going, 계속이어지는문장 \xF0\x9F\x98\x80 ");
    QStringList chunks;
    for (qsizetype at = 0; at < line.size(); at += 1001)
        chunks << line.mid(at, 1001);
    start(Json::array({ answer(chunks) }));
    QTest::keyClicks(page->inputField(), QStringLiteral("keep going"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    QPlainTextEdit *editor = page->cardEditor(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isReadOnly(); }));
    // (Compared as booleans: a failure would print some 25 000 characters.)
    const QString shown = controller->laneResults()[0].shownText;
    EXPECT_GT(shown.size(), 2 * ResultCard::kDisplayLineLength);
    EXPECT_TRUE(page->cardText(0) == shown);
    ASSERT_GT(editor->document()->blockCount(), 2);

    // A letter typed where the second block begins: one cut before it.
    const int cut = editor->document()->findBlockByNumber(1).position();
    QTextCursor cursor(editor->document());
    cursor.setPosition(cut);
    editor->setTextCursor(cursor);
    QTest::keyClick(editor, Qt::Key_X);
    const QString edited = shown.left(cut - 1) + u'x' + shown.mid(cut - 1);
    EXPECT_TRUE(controller->laneResults()[0].shownText == edited);

    QApplication::clipboard()->clear();
    key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QApplication::clipboard()->text()
        == pipeline::convertForTarget(edited, controller->renderFormat(), controller->target()));
}

TEST_F(MainWindow, TwoIdenticalResultsDisableTheThumbsUntilOneIsEdited)
{
    start(Json::array({ answer({ QStringLiteral("Same words.") }) }), 2);
    QTest::keyClicks(page->inputField(), QStringLiteral("same wrods"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(page->thumbUp(i)->isEnabled());
        EXPECT_FALSE(page->thumbDown(i)->isEnabled());
        EXPECT_TRUE(page->cardFooter(i).endsWith(QStringLiteral("s · same")))
            << page->cardFooter(i).toStdString();
    }

    // The user's edit replaces the lane's text and ends the sameness.
    QPlainTextEdit *second = page->cardEditor(1);
    ASSERT_FALSE(second->isReadOnly());
    second->moveCursor(QTextCursor::End);
    QTest::keyClicks(second, QStringLiteral(" Really."));
    const QString secondLane = controller->laneResults()[1].laneId;
    EXPECT_EQ(controller->laneResult(secondLane)->shownText, QStringLiteral("Same words. Really."));
    EXPECT_TRUE(page->thumbUp(0)->isEnabled());
    EXPECT_FALSE(page->cardFooter(0).endsWith(QStringLiteral("same")));

    // Up selects the lane; a second press takes the rating back.
    QTest::mouseClick(page->thumbUp(1), Qt::LeftButton);
    EXPECT_EQ(controller->laneResult(secondLane)->rating, QStringLiteral("up"));
    EXPECT_TRUE(page->thumbUp(1)->isChecked());
    EXPECT_EQ(page->selectedLaneId(), secondLane);
    QTest::mouseClick(page->thumbUp(1), Qt::LeftButton);
    EXPECT_EQ(controller->laneResult(secondLane)->rating, QStringLiteral("none"));
    QTest::mouseClick(page->thumbDown(0), Qt::LeftButton);
    EXPECT_EQ(controller->laneResults()[0].rating, QStringLiteral("down"));
    EXPECT_EQ(page->selectedLaneId(), secondLane);
}

TEST_F(MainWindow, ResultsStayReadOnlyWhileStreamingOrFailed)
{
    start(Json::array({ Json { { "status", 500 }, { "body", "broken" } } }));
    QTest::keyClicks(page->inputField(), QStringLiteral("some words"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    EXPECT_TRUE(page->cardText(0).startsWith(QStringLiteral("⚠ ")));
    EXPECT_TRUE(page->cardEditor(0)->isReadOnly());
    EXPECT_FALSE(page->thumbUp(0)->isEnabled());
    EXPECT_FALSE(page->copyButton()->isEnabled());
}

TEST_F(MainWindow, ReplaceWaitsForAVerifiableFieldAndCtrlEnterCopiesInstead)
{
    start(Json::array({ answer({ QStringLiteral("Done now.") }) }));
    QTest::keyClicks(page->inputField(), QStringLiteral("done now"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    EXPECT_TRUE(page->replaceButton()->isVisible());
    EXPECT_FALSE(page->replaceButton()->isEnabled());
    EXPECT_EQ(page->replaceButton()->toolTip(),
              QStringLiteral("Available when the original text field in another app can be "
                             "verified"));
    EXPECT_FALSE(page->refineButton()->isVisible());

    QApplication::clipboard()->clear();
    const QString expected = pipeline::convertForTarget(controller->laneResults()[0].shownText,
        controller->renderFormat(), controller->target());
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    // Nothing can be pasted back into a typed input: a plain copy, and the request goes on.
    EXPECT_EQ(page->status(), QStringLiteral("Copied"));
    EXPECT_EQ(page->appliedLaneId(), controller->laneResults()[0].laneId);
    EXPECT_TRUE(controller->currentRequest().has_value());
    EXPECT_EQ(controller->currentRequest()->appliedLane, page->appliedLaneId()); // for its record

    key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(page->replaceButton()->isVisible());
    EXPECT_TRUE(page->refineButton()->isVisible());
}

TEST_F(MainWindow, ClipboardTextWaitsForCtrlRWithTheNoticeWhereTheResultWouldBe)
{
    start(Json::array({ answer({ QStringLiteral("Fine.") }) }));
    pipeline::CaptureInfo capture;
    capture.text = QStringLiteral("copied a minute ago");
    capture.inputSource = QStringLiteral("clipboard");
    capture.sourceApp = QStringLiteral("xmessage");
    capture.sourceAppName = QStringLiteral("xmessage");
    controller->captureArrived(capture);
    ASSERT_TRUE(waitUntil([&] { return controller->captureHeld(); }));
    const auto placeholderText = [&] {
        const auto *placeholder = page->findChild<QFrame *>(QStringLiteral("resultPlaceholder"));
        const QList<QLabel *> labels = placeholder->findChildren<QLabel *>();
        return labels.isEmpty() ? QString() : labels.front()->text();
    };
    // Said once, where it is in view, and nothing sent.
    EXPECT_TRUE(placeholderText().contains(QStringLiteral("xmessage"))) << placeholderText().toStdString();
    EXPECT_TRUE(placeholderText().contains(QStringLiteral("Ctrl+R")));
    EXPECT_TRUE(page->status().isEmpty());
    EXPECT_EQ(page->inputField()->toPlainText(), capture.text);
    EXPECT_TRUE(server->requests().empty());

    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_FALSE(page->placeholderShown());
    EXPECT_EQ(placeholderText(), QStringLiteral("Result appears here"));
}

TEST_F(MainWindow, WindowShortcutsAndTitleButtonsReachTheirActions)
{
    start(Json::array({ answer({ QStringLiteral("Fine.") }) }));
    QSignalSpy quit(page.get(), &MainWindowPage::quitRequested);
    QSignalSpy pinned(page.get(), &MainWindowPage::alwaysOnTopChanged);
    QSignalSpy hidden(page.get(), &MainWindowPage::hideRequested);
    QSignalSpy settings(page.get(), &MainWindowPage::settingsRequested);
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

    // Without a settings screen the gear is off and Ctrl+, goes nowhere else.
    EXPECT_FALSE(page->settingsButton()->isEnabled());
    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settings.size(), 1);
    EXPECT_EQ(page->inputField()->toPlainText(), QString());

    QTest::mouseClick(page->pinButton(), Qt::LeftButton);
    EXPECT_TRUE(controller->alwaysOnTop());
    EXPECT_TRUE(page->pinButton()->isChecked());
    EXPECT_TRUE(waitUntil([&] {
        return readFile(dir.filePath(QStringLiteral("preferences.json")))
            .contains("\"alwaysOnTop\": true");
    }));
    key(Qt::Key_P, ctrlShift);
    EXPECT_FALSE(controller->alwaysOnTop());
    ASSERT_EQ(pinned.size(), 2);
    EXPECT_TRUE(pinned[0][0].toBool());
    EXPECT_FALSE(pinned[1][0].toBool());

    QTest::mouseClick(page->quitButton(), Qt::LeftButton);
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(quit.size(), 2);

    key(Qt::Key_N, ctrlShift);
    EXPECT_TRUE(page->noteField()->hasFocus());
    QTest::keyClicks(page->noteField(), QStringLiteral("tone too stiff"));
    EXPECT_EQ(controller->evaluationNote(), QStringLiteral("tone too stiff"));
    QTest::mouseClick(page->doNotLogToggle(), Qt::LeftButton);
    EXPECT_TRUE(controller->doNotLog());

    // Escape ends the request and gets out of the way, but not during a composition.
    page->inputField()->setFocus();
    QTest::keyClicks(page->inputField(), QStringLiteral("a"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    QInputMethodEvent composing(QStringLiteral("ㅎ"), {});
    QApplication::sendEvent(page->inputField(), &composing);
    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(hidden.size(), 0);
    EXPECT_TRUE(controller->currentRequest().has_value());
    QInputMethodEvent committed;
    committed.setCommitString(QString());
    QApplication::sendEvent(page->inputField(), &committed);
    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_FALSE(controller->currentRequest().has_value());
}

TEST(ColumnSplit, InputAndResultsShareWhatIsLeft)
{
    struct Case
    {
        int available;
        qreal scale;
        int input;
        int results;
    };
    const Case cases[] = {
        { 600, 1.0, 300, 300 },   // half each
        { 400, 1.0, 200, 200 },
        { 300, 1.0, 140, 160 },   // the results keep 160
        { 100, 1.0, 65, 160 },    // the input keeps one line (40.6 + 24)
        { 0, 1.0, 65, 160 },
        { 300, 1.5, 85, 240 },    // both floors scale with the text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.available);
        const auto split = ColumnLayout::split(c.available, c.scale);
        EXPECT_EQ(split.input, c.input);
        EXPECT_EQ(split.results, c.results);
    }
}

TEST_F(MainWindow, ASmallWindowScrollsAndAsksToGrow)
{
    std::unique_ptr<QSignalSpy> grow;
    beforeShow = [&](MainWindowPage &shown) {
        grow = std::make_unique<QSignalSpy>(&shown, &MainWindowPage::growHeightRequested);
    };
    start(Json::array({ answer({ QStringLiteral("Fine.") }) }), 1, 60000, { 700, 300 });
    // The check runs once, after the first frame.
    if (grow->isEmpty()) {
        ASSERT_TRUE(grow->wait(5000));
    }
    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(grow->at(0).at(0).toInt(), scroll->verticalScrollBar()->maximum());
    EXPECT_GT(grow->at(0).at(0).toInt(), 0);
    const qreal scale = page->textScale();
    EXPECT_GE(page->inputArea()->height(), qFloor(40.6 * scale + 24));
    EXPECT_GE(page->resultsArea()->height(), qFloor(160 * scale));

    // Tall enough: the input and the results share the room evenly.
    page->resize(700, 1400);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return scroll->verticalScrollBar()->maximum() == 0
            && std::abs(page->inputArea()->height() - page->resultsArea()->height()) <= 2;
    }));
}

TEST_F(MainWindow, ANarrowWindowStacksThePickersAndTheEvaluationToggle)
{
    start(Json::array({ answer({ QStringLiteral("Fine.") }) }), 1, 60000, { 900, 700 });
    const auto toggleShare = [&] {
        const double toggle = page->doNotLogToggle()->parentWidget()->width();
        return toggle / (page->noteField()->width() + toggle);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return page->evaluationSideBySide()
            && std::abs(toggleShare() - EvaluationBox::kToggleShare) < 0.03;
    })) << toggleShare();
    page->resize(560, 700);
    // Nothing is cut off at the right: the pickers move under the tone instead.
    auto *scroll = page->findChild<QScrollArea *>();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return scroll->widget()->width() <= scroll->viewport()->width();
    })) << scroll->widget()->minimumSizeHint().width();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !page->evaluationSideBySide()
            && page->doNotLogToggle()->mapTo(page.get(), QPoint()).y()
            > page->noteField()->mapTo(page.get(), QPoint()).y();
    }));
}

TEST_F(MainWindow, TheNotesPanelMovesBesideTheInputAt860)
{
    // Tall enough that no scroll bar narrows the column in either arrangement.
    start(Json::array({ answer({ QStringLiteral("Fine.") }) }), 1, 60000, { 1000, 1600 });
    QWidget *notes = page->writingTools()->notesPanel();
    const int chrome = page->width() - page->contentWidth();
    struct Case
    {
        int available;
        bool beside;
    };
    for (const Case c : { Case { 859, false }, Case { 860, true }, Case { 700, false },
                          Case { 1200, true } }) {
        SCOPED_TRACE(c.available);
        page->resize(c.available + chrome, 1600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->contentWidth() == c.available; }));
        EXPECT_EQ(page->notesPanelBeside(), c.beside);
        EXPECT_EQ(page->inputArea()->isAncestorOf(notes), c.beside);
        if (c.beside) {
            EXPECT_EQ(notes->width(), std::clamp(qRound(c.available * 0.29), 280, 380));
        } else {
            // Under the run row.
            EXPECT_GT(notes->mapTo(page.get(), QPoint()).y(),
                      page->runButton()->mapTo(page.get(), QPoint()).y());
        }
    }
}

TEST_F(MainWindow, UpdateBannerOffersTheDownloadUntilLater)
{
    start(Json::array({ answer({ QStringLiteral("Fine.") }) }));
    EXPECT_FALSE(page->updateBanner()->isVisible());
    page->showUpdate(QStringLiteral("1.2.0"), QUrl(QStringLiteral("https://example.invalid/d")));
    EXPECT_TRUE(page->updateBanner()->isVisible());
    auto *label = page->updateBanner()->findChild<QLabel *>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Version 1.2.0 is available."));
    const auto button = [&](const QString &text) -> QPushButton * {
        for (auto *b : page->updateBanner()->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    };
    // A desktop that cannot open the link: the status line says so, the banner stays.
    auto *banner = qobject_cast<UpdateBanner *>(page->updateBanner());
    ASSERT_TRUE(banner);
    QStringList opened;
    banner->setLinkOpener([&opened](QString url) -> QCoro::Task<void> {
        opened << url;
        throw std::runtime_error("no browser");
        co_return;
    });
    ASSERT_TRUE(button(QStringLiteral("Download")));
    QTest::mouseClick(button(QStringLiteral("Download")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->status() == QStringLiteral("Could not open the link."); }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.invalid/d")});
    EXPECT_TRUE(page->updateBanner()->isVisible());
    ASSERT_TRUE(button(QStringLiteral("Later")));
    QTest::mouseClick(button(QStringLiteral("Later")), Qt::LeftButton);
    EXPECT_FALSE(page->updateBanner()->isVisible());
}

// Saves the page in light and dark as <name>-light.png and <name>-dark.png.
void saveScreenshots(QWidget *page, ThemeController &theme, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    QDir().mkpath(folder);
    for (const bool dark : { false, true }) {
        theme.setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        if (theme.runningTransitions() > 0) {
            QSignalSpy finished(&theme, &ThemeController::transitionFinished);
            ASSERT_TRUE(finished.wait(2000));
        }
        // Cards made by the last refresh show, and layouts settle, through posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QString path = folder + u'/' + name
            + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
        ASSERT_TRUE(page->grab().toImage().save(path)) << path.toStdString();
    }
}

TEST_F(MainWindow, ScreenshotsWithTwoLanes)
{
    ThemeController theme(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    config.blind = false;
    start(Json::array({ answer({ QStringLiteral("Thanks for the review. I have updated the "
                                                "summary and moved the dates into one table, "
                                                "so the plan is easier to follow.") }) }),
          2, 60000, { 1000, 760 });
    QTest::keyClicks(page->inputField(),
                     QStringLiteral("thx for review, i updated summary and put dates in one "
                                    "table so plan is easier to follow"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    saveScreenshots(page.get(), theme, QStringLiteral("main-window"));
}

TEST_F(MainWindow, KoreanScreenshotsWithACutOffResult)
{
    struct Restore
    {
        ~Restore() { l10n::installUiLanguage(QStringLiteral("en")); }
    } restore;
    l10n::installUiLanguage(QStringLiteral("ko"));
    ThemeController theme(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    Json cutOff = answer({ QStringLiteral("회의 자료를 검토해 주셔서 감사합니다. 요약을 "),
                           QStringLiteral("수정하고 일정은") });
    cutOff["finish_reason"] = "length";
    start(Json::array({ answer({ QStringLiteral("검토해 주셔서 감사합니다. 요약을 수정하고 "
                                                "일정을 표 하나로 정리했습니다.") }),
                        cutOff }),
          2, 60000, { 1000, 760 });
    key(Qt::Key_2, Qt::ControlModifier);
    QTest::keyClicks(page->inputField(),
                     QStringLiteral("thx for review, i updated summary and put dates in one table"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    const auto &lanes = controller->laneResults();
    EXPECT_TRUE(lanes[0].result.truncated || lanes[1].result.truncated);
    EXPECT_EQ(page->status(), QString());
    saveScreenshots(page.get(), theme, QStringLiteral("main-window-ko"));
}

TEST_F(MainWindow, NotesPanelScreenshotsWithATermANoteAndADetachedNote)
{
    ThemeController theme(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    config.blind = false;
    start(Json::array({ answer({ QStringLiteral("Please check the launch date for API v2 "
                                                "before Friday.") }) }),
          1, 60000, { 1000, 1000 });
    const QString text = QStringLiteral("pls check launch date for API v2 before friday");
    QTest::keyClicks(page->inputField(), text);
    pipeline::AuthorInput guidance;
    guidance.protectedTerms = { QStringLiteral("API v2") };
    guidance.authorNotes = {
        { QStringLiteral("1765000000000000-0"), QStringLiteral("The public launch, not the beta"),
          QStringLiteral("launch date"), int(text.indexOf(QStringLiteral("launch date"))), false },
        { QStringLiteral("1765000000000000-1"), QStringLiteral("Keep it short for the channel"),
          QStringLiteral("next sprint"), 4, true },
    };
    guidance.editingRequest = QStringLiteral("Keep my tone, improve flow");
    controller->applyGuidance(guidance);
    ASSERT_TRUE(allLanesDone());
    saveScreenshots(page.get(), theme, QStringLiteral("notes-panel"));
}

TEST_F(MainWindow, NoTextIsCutOffInAnyUiLanguageAtTheWindowsFirstSize)
{
    struct Restore
    {
        ~Restore() { l10n::installUiLanguage(QStringLiteral("en")); }
    } restore;
    ThemeController theme(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    start(Json::array({ answer({ QStringLiteral("Thanks for the review.") }) }), 2, 60000,
          { ShellWindow::kInitialWidth, ShellWindow::kInitialHeight });
    QTest::keyClicks(page->inputField(), QStringLiteral("thx for review"));
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(allLanesDone());
    auto *scroll = page->findChild<QScrollArea *>();
    for (const char *code : { "en", "de", "es", "fr", "ko", "nl", "pt", "zh-Hans", "zh-Hant" }) {
        SCOPED_TRACE(code);
        l10n::installUiLanguage(QString::fromLatin1(code));
        // The new texts settle through posted layout requests; wait until nothing is cut off. The
        // checks below say what is still wrong if that never comes.
        (void)QTest::qWaitFor([&] {
            return scroll->widget()->width() <= scroll->viewport()->width()
                && clippedTexts(page.get(), page.get()).isEmpty();
        });
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        expectNoClippedText(page.get(), page.get());
    }
}
