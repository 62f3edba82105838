/*
 * Drives the writing tools panel with simulated keys, clicks and caret moves, then checks the
 * panel's widgets, the input's selection and highlights, and the author input held by a real
 * controller. Text flows from the input field to the controller, while the panel turns selections
 * into protected terms and notes that stay pending until a delay runs out or a test applies them.
 * Applying commits them and starts a request, whose trigger name is recorded and whose answer
 * comes from a fake server. A fixture test calls start() first, since the server, controller and
 * widgets do not exist before it. Tests that examine pending state keep the one-minute delay, and
 * those that need the timer pass 40 ms.
 */
#include "ui/writing_tools_panel.h"

#include "pipeline/rating_report.h"
#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/theme.h"
#include "l10n/catalog.h"

#include "controller_waits.h"
#include "fake_server.h"
#include "test_support.h"
#include "widget_checks.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace velkarion;
using namespace velkarion::ui;
using namespace velkarion::test;
using namespace std::chrono_literals;
using core::Json;
using pipeline::AuthorInput;
using pipeline::AuthorNote;
using pipeline::WorkspaceController;

namespace {

// The panel beside an input field, over a real controller whose lane asks a fake server. The
// controller never runs by itself; the panel's apply delay is the test's choice.
class WritingTools : public testing::Test
{
protected:
    // Builds the server, controller, window, input and panel in that order, since each later piece
    // uses an earlier one. The default delay of 60000 ms outlasts a test, so edits stay pending
    // unless the test applies them itself.
    void start(std::int64_t applyMs = 60000)
    {
        server = std::make_unique<FakeServer>(Json { { "responses",
            Json::array({ Json { { "chunks", Json::array({ "Rewritten." }) },
                { "finish_reason", "stop" } } }) } });
        core::AppConfig config;
        config.machineId = QStringLiteral("test-machine");
        // The controller's own automatic run is a minute away too, so a request seen in a test
        // comes from an explicit call or from the panel.
        config.autoRunMs = 60000;
        // The lane needs an engine spec, but the factory below ignores the lane it is given, so
        // this path and port are not what answers.
        config.lanes.append({ QStringLiteral("tag-0"),
            core::EngineSpec::llamaServer(QStringLiteral("/models/m.gguf"), 58940), {} });
        // Both lambdas hold their own copy of the address, so the engine does not depend on the
        // locals of start(), which are gone by the time a request runs.
        const auto factory = [url = server->baseUrl()](const core::Lane &) -> engines::LaneEngine {
            return [url](engines::ChatPrompt prompt, engines::CancelToken token,
                       engines::TextCallback onText) {
                return askFakeServer(url, std::move(prompt), std::move(token), std::move(onText));
            };
        };
        controller = std::make_unique<WorkspaceController>(config,
            core::DataFolder::openAt(dir.path()), core::AppPreferences {}, factory, sink);
        // Records why each request started, in order. Tests compare this list to prove both the
        // cause and the number of requests.
        QObject::connect(controller.get(), &WorkspaceController::requestStarted,
            [this](const QString &, const QString &trigger) { triggers << trigger; });

        window = std::make_unique<QWidget>();
        input = new QPlainTextEdit(window.get());
        // As the main window does: every edit goes to the controller first.
        QObject::connect(input, &QPlainTextEdit::textChanged, controller.get(),
            [this] { controller->setInput(input->toPlainText()); });
        // The panel gets the same configuration except for the delay, so a short apply delay does
        // not also make the controller run by itself.
        core::AppConfig panelConfig = config;
        panelConfig.autoRunMs = applyMs;
        // Made after the connection above: Qt calls slots in the order they were connected, so the
        // controller already holds the new text when a textChanged handler of the panel runs.
        panel = new WritingToolsPanel(*controller, input, panelConfig, window.get());
        auto *column = new QVBoxLayout;
        column->addWidget(input, 1);
        column->addWidget(panel->toolbar());
        auto *layout = new QHBoxLayout(window.get());
        layout->addLayout(column, 1);
        layout->addWidget(panel->notesPanel());
        // A fixed width suited to the 1200 pixel window set below, so the notes panel does not
        // depend on how the layout would share out the space.
        panel->notesPanel()->setFixedWidth(WritingToolsPanel::sideWidth(1200));
        panel->setSideBySide(true);
        window->resize(1200, 760);
        window->show();
        // Focus and hasFocus() checks need a window that is really on screen and active, so this
        // waits for exposure before activating it. ASSERT_TRUE also requires start() to return
        // void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        input->setFocus();
    }

    // Replacing the text emits textChanged, so the controller is updated before this returns. The
    // caret goes to the start with nothing selected, which is the state tests begin from.
    void setText(const QString &text)
    {
        input->setPlainText(text);
        input->setFocus();
    }

    // The anchor goes to the first offset and the caret to the second. Equal offsets clear the
    // selection and just place the caret, as select(27, 27) does further down.
    void select(int from, int to)
    {
        QTextCursor cursor = input->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        input->setTextCursor(cursor);
    }

    // Sends the press straight to the input, whichever widget has the focus. To test a shortcut in
    // another field, call QTest::keyClick on that field instead.
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier)
    {
        QTest::keyClick(input, key, modifiers);
    }

    // Looks in the toolbar first and then in the notes panel, and returns null if neither has a
    // match. Both the object name and the type must fit: a QToolButton is not found through the
    // default QPushButton.
    template<typename T = QPushButton>
    T *find(const char *name) const
    {
        for (QWidget *root : { panel->toolbar(), panel->notesPanel() })
            if (T *found = root->findChild<T *>(QLatin1String(name)))
                return found;
        return nullptr;
    }

    // A hidden parent counts as hidden, as with a collapsed list. A name that matches no widget
    // also gives false, so an expectation that something is not shown holds for a misspelt name as
    // well.
    bool shown(const char *name) const
    {
        QWidget *widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(window.get());
    }

    QList<CardFrame *> rows(const char *name) const
    {
        return panel->notesPanel()->findChildren<CardFrame *>(QLatin1String(name));
    }

    // The row must contain a label named rowLabel, since the lookup is dereferenced directly.
    QString rowLabel(CardFrame *row) const
    {
        return row->findChild<QLabel *>(QStringLiteral("rowLabel"))->text();
    }

    // Gives an empty author input when nothing is pending. A test that must tell "nothing pending"
    // from "pending but empty" asks the controller directly.
    AuthorInput pending() const { return controller->pendingAuthorInput().value_or(AuthorInput {}); }

    // Declaration order matters, because members are destroyed in reverse: the window and its
    // widgets go before the controller they refer to, and the controller goes before the sink, the
    // server and the folder it was built with.
    QTemporaryDir dir;
    std::unique_ptr<FakeServer> server;
    pipeline::NullEventSink sink;
    std::unique_ptr<WorkspaceController> controller;
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent relation, so the fixture must not delete it.
    QPlainTextEdit *input = nullptr;
    WritingToolsPanel *panel = nullptr;
    QStringList triggers;
};

TEST(WritingToolsLayout, SideBySideFromWidthAndNarrowHeight)
{
    // 860 is the first width that allows the two parts side by side, so both sides of the boundary
    // are checked.
    EXPECT_FALSE(WritingToolsPanel::sideBySide(859));
    EXPECT_TRUE(WritingToolsPanel::sideBySide(860));
    struct Case
    {
        int available;
        int width;
    };
    // The expected widths fit 29 percent of the available width, held between 280 and 380: 860
    // would give 249 and is raised to 280, 1000 gives 290, 1310 gives 379.9 and so 380, and 3000
    // would give 870 and is cut to 380.
    for (const Case &c : { Case { 860, 280 }, Case { 1000, 290 }, Case { 1310, 380 }, Case { 3000, 380 } })
        EXPECT_EQ(WritingToolsPanel::sideWidth(c.available), c.width) << c.available;
}

TEST_F(WritingTools, SelectionDrivesTheToolbarAndMarksTrimmedTerms)
{
    start();
    setText(QStringLiteral("Call the API now"));
    auto *mark = find("markTermButton");
    auto *context = find("addContextButton");
    // With nothing selected there is no term to mark, but context can still be added, because it
    // then applies to the whole text.
    EXPECT_FALSE(mark->isEnabled());
    EXPECT_TRUE(context->isEnabled());
    EXPECT_EQ(context->toolTip(), QStringLiteral("Whole text"));
    EXPECT_EQ(mark->text(), QStringLiteral("Mark as term  Ctrl+Shift+T"));
    EXPECT_TRUE(shown("notesEmpty"));
    EXPECT_FALSE(shown("pendingChangesLabel"));

    select(8, 13); // " API "
    EXPECT_TRUE(mark->isEnabled());
    EXPECT_EQ(context->toolTip(), QStringLiteral("Selected passage only"));
    keys(Qt::Key_T);
    EXPECT_EQ(pending().protectedTerms, QStringList { QStringLiteral("API") });
    // Marking the same selection again must leave one entry, not a duplicate.
    keys(Qt::Key_T);
    EXPECT_EQ(pending().protectedTerms, QStringList { QStringLiteral("API") });
    // Alt held: not the shortcut.
    select(13, 16);
    // The selection is now "now", which is not a term yet, so a press wrongly taken as the
    // shortcut would show up as a second entry.
    keys(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(pending().protectedTerms, QStringList { QStringLiteral("API") });

    ASSERT_EQ(rows("termRow").size(), 1);
    EXPECT_EQ(rowLabel(rows("termRow")[0]), QStringLiteral("API"));
    EXPECT_TRUE(rows("termRow")[0]->isSelected());
    EXPECT_EQ(find<QLabel>("notesHeader")->text(), QStringLiteral("Writing notes\u00A0·\u00A01"));
    EXPECT_TRUE(shown("pendingChangesLabel"));
    EXPECT_TRUE(shown("clearAllButton"));
    EXPECT_TRUE(controller->writingToolsOpen());
    // The term is still waiting for the one-minute delay and has not been committed.
    EXPECT_TRUE(panel->applyPending());
    // The input shows where the selected term occurs.
    ASSERT_EQ(input->extraSelections().size(), 1);
    // The selection began at 8 with a space. The term was trimmed to "API", which starts at 9.
    EXPECT_EQ(input->extraSelections()[0].cursor.selectionStart(), 9);

    // While the controller is composing, the shortcuts are taken but add nothing.
    select(0, 4);
    // The text is unchanged and only the composing flag differs. "Call" is selected and not yet a
    // term, so a shortcut that still worked would add it.
    controller->setInput(input->toPlainText(), true);
    keys(Qt::Key_T);
    EXPECT_EQ(pending().protectedTerms, QStringList { QStringLiteral("API") });
    controller->setInput(input->toPlainText(), false);

    // While the input is composing, Ctrl+Shift+C is taken but adds nothing.
    QInputMethodEvent preedit(QStringLiteral("ㅎ"), {});
    // An input method's preedit text is shown but not yet part of the document. It is sent to the
    // widget itself, so this covers the input's own composing state rather than the controller's
    // flag used above.
    QApplication::sendEvent(input, &preedit);
    EXPECT_FALSE(context->isEnabled());
    keys(Qt::Key_C);
    EXPECT_TRUE(pending().authorNotes.isEmpty());
}

TEST_F(WritingTools, NextOccurrenceCyclesAndTheCaretSelectsRows)
{
    start();
    setText(QStringLiteral("API one API two API. The launch date"));
    select(0, 3);
    keys(Qt::Key_T);
    select(24, 35);
    keys(Qt::Key_C);
    QTest::keyClicks(find<QPlainTextEdit>("meaningEditor"), QStringLiteral("June"));
    input->setFocus();

    select(0, 3);
    ASSERT_TRUE(shown("nextOccurrenceButton"));
    QList<int> starts;
    // The caret starts on the occurrence at 0, so three clicks visit 8 and 16 and then wrap around
    // to 0.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(find<QToolButton>("nextOccurrenceButton"), Qt::LeftButton);
        starts << input->textCursor().selectionStart();
    }
    EXPECT_EQ(starts, (QList<int> { 8, 16, 0 }));
    EXPECT_EQ(input->textCursor().selectedText(), QStringLiteral("API"));
    EXPECT_EQ(panel->selectedKey(), QStringLiteral("term:API"));

    // The caret entering the note's passage selects the note's row.
    input->setFocus();
    // Offset 27 lies inside the passage selected for the note, 24 to 35. No selection is needed,
    // since the caret alone picks the row.
    select(27, 27);
    const QString noteKey = pipeline::noteKey(pending().authorNotes[0], 0);
    EXPECT_EQ(panel->selectedKey(), noteKey);
    ASSERT_EQ(rows("noteRow").size(), 1);
    EXPECT_TRUE(rows("noteRow")[0]->isSelected());
    // The note has a single passage, so there is one highlight. Selecting the term again below
    // gives three, one for each place it occurs.
    EXPECT_EQ(input->extraSelections().size(), 1);

    // Tapping the term's label goes to its first occurrence.
    QTest::mouseClick(rows("termRow")[0]->findChild<QLabel *>(QStringLiteral("rowLabel")),
        Qt::LeftButton);
    EXPECT_EQ(panel->selectedKey(), QStringLiteral("term:API"));
    EXPECT_EQ(input->textCursor().selectionStart(), 0);
    EXPECT_EQ(input->textCursor().selectionEnd(), 3);
    EXPECT_EQ(input->extraSelections().size(), 3);
}

TEST_F(WritingTools, NotesAreWrittenDetachedCollapsedAndRelinked)
{
    start();
    setText(QStringLiteral("The launch date is near"));
    select(4, 15);
    keys(Qt::Key_C);
    ASSERT_EQ(pending().authorNotes.size(), 1);
    // A copy, because pending() returns a temporary. The id is compared again after relinking.
    const AuthorNote added = pending().authorNotes[0];
    EXPECT_EQ(added.spanText, QStringLiteral("launch date"));
    EXPECT_EQ(added.start, 4);
    // Just the ending of the id is fixed here; the part before it is left open.
    EXPECT_TRUE(added.id.endsWith(QStringLiteral("-0"))) << added.id.toStdString();

    // The meaning editor opens with the focus; typing in it keeps both.
    auto *editor = find<QPlainTextEdit>("meaningEditor");
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->placeholderText(), QStringLiteral("Explain what you mean"));
    QTest::keyClicks(editor, QStringLiteral("the day we ship"));
    // Each typed character changes the pending input, yet the editor must stay the same object.
    // Rebuilding it on an update would lose the focus and the caret in the middle of typing.
    EXPECT_EQ(find<QPlainTextEdit>("meaningEditor"), editor);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(pending().authorNotes[0].meaning, QStringLiteral("the day we ship"));
    EXPECT_EQ(find("doneEditingButton")->text(), QStringLiteral("Done editing  Ctrl+Enter"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(panel->editingKey().isEmpty());
    EXPECT_EQ(find<QLabel>("meaningLabel")->text(), QStringLiteral("the day we ship"));

    // Typing inside the passage detaches it.
    QTextCursor cursor = input->textCursor();
    // Offset 8 is inside the passage, which runs from 4 to 15, so the x typed next changes the
    // anchored words themselves.
    cursor.setPosition(8);
    input->setTextCursor(cursor);
    QTest::keyClicks(input, QStringLiteral("x"));
    ASSERT_TRUE(pending().authorNotes[0].detached);
    EXPECT_TRUE(shown("unlinkedLabel"));
    // While the list is open, the row carries the unlinked message itself. The general warning
    // takes its place once the list is collapsed.
    EXPECT_FALSE(shown("attentionLabel"));

    QTest::mouseClick(find("notesToggle"), Qt::LeftButton);
    EXPECT_FALSE(panel->expanded());
    EXPECT_FALSE(shown("notesList"));
    EXPECT_TRUE(shown("attentionLabel"));
    EXPECT_EQ(find<QLabel>("attentionLabel")->text(), QStringLiteral("Some targets need attention"));
    EXPECT_EQ(find("notesToggle")->text(), QStringLiteral("Show notes"));
    QTest::mouseClick(find("notesToggle"), Qt::LeftButton);
    EXPECT_TRUE(shown("notesList"));

    // Relinking: Link to selection waits for a selection, then anchors the note there.
    find<QAction>("changeTargetAction")->trigger();
    EXPECT_FALSE(panel->relinkKey().isEmpty());
    ASSERT_TRUE(shown("linkToSelectionButton"));
    // Typing left a bare caret, so there is nothing to link to yet.
    EXPECT_FALSE(find("linkToSelectionButton")->isEnabled());
    // The x typed at 8 pushed the later text along by one: "near" was at 19 and is now at 20 to
    // 24, with the space before it at 19.
    select(19, 24); // "near" with a space before it
    ASSERT_TRUE(find("linkToSelectionButton")->isEnabled());
    QTest::mouseClick(find("linkToSelectionButton"), Qt::LeftButton);
    const AuthorNote relinked = pending().authorNotes[0];
    // Relinking changes the anchor of the existing note and keeps its id, instead of making a new
    // note.
    EXPECT_EQ(relinked.id, added.id);
    EXPECT_EQ(relinked.spanText, QStringLiteral("near"));
    EXPECT_EQ(relinked.start, 20);
    EXPECT_FALSE(relinked.detached);
    EXPECT_TRUE(panel->relinkKey().isEmpty());
    EXPECT_EQ(input->textCursor().selectedText(), QStringLiteral("near"));
    EXPECT_FALSE(shown("unlinkedLabel"));
}

TEST_F(WritingTools, UndoDeletionRestoresTheNoteUntilTheInputChanges)
{
    start();
    setText(QStringLiteral("The launch date is near"));
    select(4, 15);
    keys(Qt::Key_C);
    QTest::keyClicks(find<QPlainTextEdit>("meaningEditor"), QStringLiteral("June"));
    // Kept whole so that undo can be compared on the complete author input and not just on the
    // number of notes.
    const AuthorInput before = pending();

    find<QAction>("deleteAction")->trigger();
    // Waits with the event loop running, so the test does not rely on the deletion being finished
    // when trigger() returns.
    ASSERT_TRUE(QTest::qWaitFor([this] { return pending().authorNotes.isEmpty(); }));
    EXPECT_TRUE(shown("undoDeletionButton"));
    EXPECT_TRUE(rows("noteRow").isEmpty());
    QTest::mouseClick(find("undoDeletionButton"), Qt::LeftButton);
    EXPECT_EQ(pending(), before); // same id, same anchor, same meaning
    EXPECT_FALSE(shown("undoDeletionButton"));
    EXPECT_EQ(rows("noteRow").size(), 1);

    // The first undo was used up, so a second deletion is needed to test how the offer expires.
    find<QAction>("deleteAction")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown("undoDeletionButton"); }));
    input->setFocus();
    input->moveCursor(QTextCursor::End);
    // The edit is at the end of the text, outside the deleted note's passage, and it still
    // withdraws the undo.
    QTest::keyClicks(input, QStringLiteral("!"));
    EXPECT_FALSE(shown("undoDeletionButton"));
    // The remembered note itself must be gone, not just its button hidden.
    EXPECT_FALSE(panel->hasUndoMemory());
}

TEST_F(WritingTools, TheTimerAppliesAndDropsNotesWithoutMeaning)
{
    start(40);
    EXPECT_EQ(panel->applyDelayMs(), 40);
    setText(QStringLiteral("Hello world"));
    select(0, 5);
    keys(Qt::Key_T);
    // Drops the selection of "Hello", so that the context added next covers the whole text.
    input->moveCursor(QTextCursor::End);
    QTest::mouseClick(find("addContextButton"), Qt::LeftButton);
    ASSERT_EQ(pending().authorNotes.size(), 1);
    EXPECT_TRUE(pending().authorNotes[0].isWholeText());
    EXPECT_EQ(find<QPlainTextEdit>("meaningEditor")->placeholderText(),
        QStringLiteral("Add context for this text"));
    QTest::mouseClick(find("doneEditingButton"), Qt::LeftButton);
    auto *request = find<QPlainTextEdit>("editingRequestField");
    QTest::keyClicks(request, QStringLiteral("shorter"));
    EXPECT_TRUE(shown("clearRequestButton"));
    // So far the edits are merely pending. The request is left to the panel's timer, which gets
    // its chance while the wait below runs the event loop.
    EXPECT_TRUE(triggers.isEmpty());

    ASSERT_TRUE(waitForController(*controller,
        [this] { return !controller->committedAuthorInput().isEmpty(); }));
    const AuthorInput committed = controller->committedAuthorInput();
    EXPECT_EQ(committed.protectedTerms, QStringList { QStringLiteral("Hello") });
    // The whole-text note was closed without a meaning, so applying leaves it out while the term
    // and the editing request go through.
    EXPECT_TRUE(committed.authorNotes.isEmpty());
    EXPECT_EQ(committed.editingRequest, QStringLiteral("shorter"));
    // Asked of the controller directly, because pending() would turn "nothing pending" into an
    // empty value.
    EXPECT_FALSE(controller->pendingAuthorInput());
    // One entry shows that the term, the note and the typed request were gathered into a single
    // request.
    EXPECT_EQ(triggers, QStringList { QStringLiteral("guidance") });
    ASSERT_TRUE(waitForAllLanesDone(*controller));
    EXPECT_EQ(controller->laneResults()[0].shownText, QStringLiteral("Rewritten."));
    EXPECT_FALSE(shown("pendingChangesLabel"));
    // Applying does not empty the field; it goes on showing the request in force.
    EXPECT_EQ(request->toPlainText(), QStringLiteral("shorter"));
}

TEST_F(WritingTools, ClearAllContextEmptiesTheAuthorInput)
{
    start();
    setText(QStringLiteral("Hello world"));
    EXPECT_FALSE(shown("clearAllButton"));
    // Nothing to clear: the shortcut does nothing.
    keys(Qt::Key_D);
    EXPECT_TRUE(triggers.isEmpty());

    // This local hides the fixture's input field of the same name, which is why the field is
    // reached as this->input further down.
    AuthorInput input;
    input.protectedTerms = { QStringLiteral("Hello") };
    // Commits at once without the panel's delay, which gives the panel something to clear.
    controller->applyGuidance(input);
    ASSERT_TRUE(waitForAllLanesDone(*controller));
    ASSERT_TRUE(shown("clearAllButton"));
    EXPECT_EQ(find("clearAllButton")->text(), QStringLiteral("Clear all context  Ctrl+Shift+D"));
    EXPECT_EQ(rows("termRow").size(), 1);

    QTest::mouseClick(find("clearAllButton"), Qt::LeftButton);
    EXPECT_TRUE(controller->committedAuthorInput().isEmpty());
    // One entry for applying and one for clearing. The second is there although the delay is a
    // minute, so clearing does not wait for the timer.
    EXPECT_EQ(triggers, (QStringList { QStringLiteral("guidance"), QStringLiteral("guidance") }));
    EXPECT_FALSE(shown("clearAllButton"));
    EXPECT_TRUE(rows("termRow").isEmpty());
    ASSERT_TRUE(waitForAllLanesDone(*controller));

    // The same from the keyboard, in the input and in a field of the panel.
    controller->applyGuidance(input);
    ASSERT_TRUE(waitForAllLanesDone(*controller));
    this->input->setFocus();
    keys(Qt::Key_D);
    EXPECT_TRUE(controller->committedAuthorInput().isEmpty());
    // The count goes from two to four: applying again adds one and the shortcut adds the other.
    // The next round brings it to six in the same way.
    EXPECT_EQ(triggers.size(), 4);
    ASSERT_TRUE(waitForAllLanesDone(*controller));

    controller->applyGuidance(input);
    ASSERT_TRUE(waitForAllLanesDone(*controller));
    auto *request = find<QPlainTextEdit>("editingRequestField");
    request->setFocus();
    // Sent to the request field rather than through keys(), which would deliver the press to the
    // input.
    QTest::keyClick(request, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(controller->committedAuthorInput().isEmpty());
    EXPECT_EQ(triggers.size(), 6);
}

TEST_F(WritingTools, FieldsKeepAtMostTwoThousandCharacters)
{
    start();
    setText(QStringLiteral("Hello world"));
    auto *request = find<QPlainTextEdit>("editingRequestField");
    request->setPlainText(QString(2100, u'a'));
    // Text set in one go is cut from 2100 to 2000 characters, and the pending value must match
    // what the field shows.
    EXPECT_EQ(request->toPlainText().size(), 2000);
    EXPECT_EQ(pending().editingRequest.size(), 2000);

    QTest::mouseClick(find("addContextButton"), Qt::LeftButton);
    auto *meaning = find<QPlainTextEdit>("meaningEditor");
    meaning->setPlainText(QString(1999, u'b'));
    // setPlainText leaves the caret at the start, so it has to move for the typed letters to be
    // appended.
    meaning->moveCursor(QTextCursor::End);
    QTest::keyClicks(meaning, QStringLiteral("cd"));
    // With 1999 characters in place, c is the 2000th and fits, and d is refused. The earlier text
    // is kept rather than shifted out.
    EXPECT_EQ(pending().authorNotes[0].meaning, QString(1999, u'b') + u'c');
}

TEST_F(WritingTools, NarrowHeightFollowsTheShownParts)
{
    start();
    setText(QStringLiteral("Hello world"));
    // An open list is as tall as its rows: with none, it takes little room.
    const int empty = panel->preferredNarrowHeight(1.0);
    EXPECT_GT(empty, 140);
    EXPECT_LT(empty, 140 + 100);
    // Going from 1.0 to 1.5 adds 70, which is half of 140, so the factor acts on the 140 and
    // leaves the height of the list alone.
    EXPECT_EQ(panel->preferredNarrowHeight(1.5), empty + 70);
    QTest::mouseClick(find("notesToggle"), Qt::LeftButton);
    EXPECT_EQ(panel->preferredNarrowHeight(1.0), 140 + 70);
    select(0, 5);
    keys(Qt::Key_T);
    // Marking a term reveals its row, so the list opens again.
    EXPECT_TRUE(panel->expanded());
    QTest::mouseClick(find("notesToggle"), Qt::LeftButton);
    // Collapsed again, but now with a pending term, the panel asks for 287 where it asked for 210
    // before.
    EXPECT_EQ(panel->preferredNarrowHeight(1.0), 140 + 52 + 95);
}


TEST_F(WritingTools, RestoreAndRedoResetThePanelsSelection)
{
    start(40);
    setText(QStringLiteral("Hello world"));
    // Produces a first result without any guidance. It is what the restore button goes back to
    // later, and with just one result the button stays hidden.
    controller->run();
    ASSERT_TRUE(waitForAllLanesDone(*controller));
    EXPECT_FALSE(shown("restoreButton"));

    select(0, 5);
    keys(Qt::Key_T);
    // The count must reach two first: one for the run above and one for the timer's guidance.
    // Waiting for the lanes alone could succeed at once, since they are already done from the
    // first run.
    ASSERT_TRUE(waitForController(*controller, [this] { return triggers.size() == 2; }));
    ASSERT_TRUE(waitForAllLanesDone(*controller));
    EXPECT_EQ(triggers.last(), QStringLiteral("guidance"));
    EXPECT_TRUE(controller->canRestore());
    EXPECT_EQ(panel->selectedKey(), QStringLiteral("term:Hello"));
    ASSERT_TRUE(shown("restoreButton"));
    EXPECT_EQ(find("restoreButton")->text(), QStringLiteral("Restore previous result"));

    // Going back replaces the committed author input from outside the panel's edits.
    QTest::mouseClick(find("restoreButton"), Qt::LeftButton);
    EXPECT_TRUE(controller->restored());
    EXPECT_TRUE(controller->committedAuthorInput().isEmpty());
    // The selected term is no longer in the author input, so a kept selection would point at a row
    // that does not exist and leave its highlights in the text.
    EXPECT_TRUE(panel->selectedKey().isEmpty());
    EXPECT_TRUE(input->extraSelections().isEmpty());
    EXPECT_EQ(find("restoreButton")->text(), QStringLiteral("Redo changes"));
    EXPECT_TRUE(rows("termRow").isEmpty());

    // The same button now goes forward again and brings back the committed term along with its
    // row.
    QTest::mouseClick(find("restoreButton"), Qt::LeftButton);
    EXPECT_EQ(controller->committedAuthorInput().protectedTerms, QStringList { QStringLiteral("Hello") });
    EXPECT_EQ(rows("termRow").size(), 1);
}

TEST_F(WritingTools, ComposeShowsTheDraftBeingRevised)
{
    start();
    controller->setTask(pipeline::WritingTask::Compose);
    setText(QStringLiteral("Thank Mina for the review"));
    EXPECT_EQ(find<QLabel>("requestHeading")->text(), QStringLiteral("Reply intent (optional)"));
    EXPECT_FALSE(shown("revisedDraft"));
    controller->run();
    ASSERT_TRUE(waitForAllLanesDone(*controller));
    // Refining needs a finished result to start from, hence the wait above. That lane's text
    // becomes the draft being revised.
    controller->refine(controller->laneResults()[0].laneId);
    ASSERT_TRUE(controller->revisionSource());

    EXPECT_EQ(find<QLabel>("requestHeading")->text(), QStringLiteral("How should this change?"));
    EXPECT_EQ(find<QPlainTextEdit>("editingRequestField")->placeholderText(),
        QStringLiteral("e.g. Less excited, or shorter"));
    ASSERT_TRUE(shown("revisedDraft"));
    EXPECT_EQ(find<QLabel>("revisedDraft")->text(), QStringLiteral("Rewritten."));
    ASSERT_TRUE(shown("startAgainButton"));
    EXPECT_TRUE(find("startAgainButton")->isEnabled());

    // A pending change holds the way back to the situation.
    QTest::keyClicks(find<QPlainTextEdit>("editingRequestField"), QStringLiteral("warmer"));
    EXPECT_FALSE(find("startAgainButton")->isEnabled());
    // Taken out before applying, because applying uses up the pending value. Calling applyGuidance
    // here replaces the panel's timer, which is a minute away.
    const AuthorInput warmer = *controller->pendingAuthorInput();
    controller->applyGuidance(warmer);
    ASSERT_TRUE(waitForAllLanesDone(*controller));
    EXPECT_TRUE(find("startAgainButton")->isEnabled());

    QTest::mouseClick(find("startAgainButton"), Qt::LeftButton);
    EXPECT_FALSE(controller->revisionSource());
    // Starting again sends a request of its own kind and drops the draft, so the heading returns
    // to the one shown before refining.
    EXPECT_EQ(triggers.last(), QStringLiteral("compose_again"));
    EXPECT_EQ(find<QLabel>("requestHeading")->text(), QStringLiteral("Reply intent (optional)"));
    EXPECT_FALSE(shown("revisedDraft"));
}

// Every UI language fits the narrowest side panel: no button or single-line label is squeezed
// below the width its text needs.
class WritingToolsLanguages : public WritingTools
{
protected:
    // The UI language is shared by the whole process and other tests compare English text.
    // Resetting it here also covers a test that stops early.
    void TearDown() override { l10n::installUiLanguage(QStringLiteral("en")); }
};

TEST_F(WritingToolsLanguages, NoTextIsClippedAtTheNarrowestWidth)
{
    const Theme &theme = Theme::light();
    // The palette and style sheet belong to the application. They are set before the widgets are
    // built, so text is measured with the real theme, and both are put back at the end.
    const QPalette oldPalette = QApplication::palette();
    qApp->setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
    start();
    // Replaces the wider size chosen in start() with the narrowest one allowed.
    panel->notesPanel()->setFixedWidth(WritingToolsPanel::kSideMinWidth);
    setText(QStringLiteral("Our API launch date is near. Ask the API team."));
    // From here the panel is filled with a term, a note with a meaning, an open whole-text note, a
    // relink in progress and a request, so that many texts are on show while they are measured.
    // Offsets 4 to 7 are "API" and 8 to 19 are "launch date".
    select(4, 7);
    keys(Qt::Key_T);
    select(8, 19);
    keys(Qt::Key_C);
    QTest::keyClicks(find<QPlainTextEdit>("meaningEditor"), QStringLiteral("June 3"));
    input->setFocus();
    input->moveCursor(QTextCursor::End);
    keys(Qt::Key_C); // a whole-text note, its editor open
    find<QAction>("changeTargetAction")->trigger();
    QTest::keyClicks(find<QPlainTextEdit>("editingRequestField"), QStringLiteral("shorter"));

    // Screenshots are written just when this variable is set; otherwise the loop only checks.
    const QString dir = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    for (const char *code : { "en", "de", "es", "fr", "ko", "nl", "pt", "zh-Hans", "zh-Hant" }) {
        SCOPED_TRACE(code);
        l10n::installUiLanguage(QString::fromLatin1(code));
        QTest::qWait(0); // the language change is posted
        QApplication::processEvents();
        // Applies the new text sizes to the layout now, so the widths measured next belong to this
        // language and not to the one before it.
        window->layout()->activate();
        for (QWidget *root : { panel->toolbar(), panel->notesPanel() })
            expectNoClippedText(root, window.get());
        // The panel's width is fixed, so it cannot grow to show that it needs more room. Its
        // minimum size hint reveals that even when no single label is clipped.
        EXPECT_LE(panel->notesPanel()->minimumSizeHint().width(), WritingToolsPanel::kSideMinWidth);
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            window->grab().save(dir + QStringLiteral("/writing-tools-%1.png").arg(QLatin1String(code)));
        }
    }
    // Left in place, the theme would change the sizes and looks that later tests in the same
    // process see.
    qApp->setStyleSheet({});
    QApplication::setPalette(oldPalette);
}

} // namespace
