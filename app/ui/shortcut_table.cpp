/*
 * Translates key presses on the main page into controller calls, signals to the window and focus
 * changes. digitOf() first reduces number-row keys to 1 to 9, then handleKey() compares the exact
 * modifier set and key against one chord after another, and the first match decides. A true result
 * means the chord is used up, even when its action is refused at that moment; false leaves the
 * event to its usual receiver. The work itself happens in the workspace controller, whose
 * languages, tone level and task are read afresh on each press.
 */
#include "ui/main_window_page.h"

#include "pipeline/languages.h"
#include "pipeline/workspace_controller.h"
#include "ui/choices_bar.h"
#include "ui/composing_text_edit.h"
#include "ui/evaluation_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

// The window's keys, wherever the focus is inside the page.
namespace velkarion::ui {

using pipeline::WritingTask;

namespace {

// Digits of the number row, shifted or not (US layout), as 1…9; 0 for any other key.
int digitOf(int key)
{
    // Qt's digit key codes are consecutive, so Key_7 minus Key_0 is 7.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    // The order is the mapping: index plus one is the digit, so Key_Percent at index 4 yields 5.
    static const int shifted[] = { Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
        Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand,
        Qt::Key_Asterisk, Qt::Key_ParenLeft };
    for (int i = 0; i < 9; ++i)
        if (key == shifted[i])
            return i + 1;
    return 0;
}

} // namespace

bool MainWindowPage::handleKey(QKeyEvent *event)
{
    if (!m_controller)
        return false;
    auto &controller = *m_controller;
    // Dropping the other flags, such as KeypadModifier, lets the equality tests below match Enter
    // and digits from the keypad too.
    const auto mods = event->modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    const int digit = digitOf(key);
    // Composition in either the input field or the controller holds back run, close and the task
    // switch.
    const bool composing = m_input->composing() || controller.composing();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;

    // An open editor's own keys (finish with Ctrl+Enter, leave with Escape) win over the window's.
    const QWidget *focus = QApplication::focusWidget();
    // Only these two chords are given up. Ctrl+Shift+Enter in such an editor still reaches apply()
    // below.
    if (focus && focus->property(kOwnEditingKeys).toBool()
        && ((enter && mods == Qt::ControlModifier) || (key == Qt::Key_Escape && mods == Qt::NoModifier)))
        return false;

    if (mods == Qt::ControlModifier && key == Qt::Key_R) {
        // While composing, the chord is swallowed without starting a run.
        if (!composing)
            controller.run();
        return true;
    }
    if (enter && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        // Ctrl+Enter passes true, Ctrl+Shift+Enter passes false.
        apply(mods == Qt::ControlModifier);
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_W) {
        Q_EMIT quitRequested();
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_Comma) {
        Q_EMIT settingsRequested();
        return true;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_Escape) {
        // The request is finished before the window is asked to hide. During composition Escape is
        // consumed and neither happens.
        if (!composing) {
            controller.finish(QStringLiteral("close"));
            Q_EMIT hideRequested();
        }
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_P) {
        flipAlwaysOnTop();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_N) {
        m_evaluation->note()->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_X) {
        controller.toggleDoNotLog();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_E) {
        // Open writing tools are tested before composition, so the reason is shown in either case;
        // composition alone blocks the switch silently.
        if (controller.writingToolsOpen())
            setStatus(tr("Apply or clear the writing notes first, then switch the task."));
        else if (!composing)
            controller.setTask(controller.task() == WritingTask::Rewrite ? WritingTask::Compose
                                                                         : WritingTask::Rewrite);
        return true;
    }
    // With Shift held, a layout may report the brace instead of the bracket, so both count.
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)
        && (key == Qt::Key_BracketLeft || key == Qt::Key_BraceLeft || key == Qt::Key_BracketRight
            || key == Qt::Key_BraceRight)) {
        const bool up = key == Qt::Key_BracketRight || key == Qt::Key_BraceRight;
        const int levels = int(pipeline::toneScale(controller.language()).size());
        // Levels start at 1. On a scale of five, going up from 5 gives 6, which fails the range
        // test and leaves the level unchanged.
        const int level = controller.toneLevel() + (up ? 1 : -1);
        if (level >= 1 && level <= levels)
            controller.setToneLevel(level);
        return true;
    }
    if (digit > 0 && mods == Qt::ControlModifier) {
        // Digits count from 1 and the list from 0: with three chosen languages Ctrl+3 takes index
        // 2, and Ctrl+4 is consumed without effect.
        if (digit <= controller.chosenLanguages().size())
            controller.setLanguage(controller.chosenLanguages().at(digit - 1));
        return true;
    }
    if (digit > 0 && mods == Qt::AltModifier) {
        // The digit is itself the tone level, so nothing is subtracted here.
        if (digit <= pipeline::toneScale(controller.language()).size())
            controller.setToneLevel(digit);
        return true;
    }
    // Shift usually turns the digit into a symbol: Ctrl+Shift+2 can arrive as Key_At, which
    // digitOf() turns back into 2, giving target index 1.
    if (digit > 0 && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (digit <= ChoicesBar::numberedTargets().size())
            controller.setTarget(ChoicesBar::numberedTargets().at(digit - 1));
        return true;
    }
    return false;
}

} // namespace velkarion::ui
