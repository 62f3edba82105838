/*
 * Draws the notes panel's list by building it anew each time instead of patching single rows.
 * rebuildList reads the current terms and notes, gets one card for each from termRow or noteRow,
 * and swaps the finished list into the scroll area. Both row builders begin with startRow and then
 * add their own buttons and lines. Rows hold no state that matters: the selected, edited and
 * relinked items are keys kept in the panel, and the actions on a row pass its key back. The
 * pointers to the open editor and its buttons are valid for the present list only and are set
 * again by each rebuild.
 */
#include "ui/writing_tools_panel.h"

#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/composing_text_edit.h"
#include "ui/writing_tools_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <functional>

// The list of terms and notes in the notes panel, one row each.
namespace velkarion::ui {

using pipeline::AuthorInput;
using pipeline::AuthorNote;
using namespace tools;

namespace {

// A row's wrapped text, top-aligned, which a long unbroken word cannot make wider than the row.
void rowText(QLabel *label)
{
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An explicit minimum overrides the label's own minimum size hint, which for wrapped text
    // grows with its longest word.
    label->setMinimumWidth(1);
}

// A label that reports a click.
class ClickableLabel final : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> onClicked;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Qt sends the release to the widget where the button went down, so a press that is
        // dragged off the label and let go elsewhere arrives here too and must not count as a
        // click.
        if (onClicked && rect().contains(event->position().toPoint()))
            onClicked();
    }
};

} // namespace

// Carries over what the user would notice losing: the scroll offset, and the focus and cursor of
// an open meaning editor. These are read first, because the editor pointer is cleared and the old
// widgets are taken away further down.
void WritingToolsPanel::rebuildList()
{
    // Typing goes on in a meaning editor that a rebuild replaces.
    const bool editorFocused = m_meaningEditor && m_meaningEditor->hasFocus();
    const int editorCursor = m_meaningEditor ? m_meaningEditor->textCursor().position() : 0;
    const int scroll = m_listScroll->verticalScrollBar()->value();

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("notesListContent"));
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    // Cleared before the rows are made: noteRow sets these again only for a row that is being
    // edited or relinked, so otherwise they would go on pointing into the old list.
    m_meaningEditor.clear();
    m_doneEditing.clear();
    m_linkButton.clear();

    const AuthorInput input = current();
    const QString text = m_input ? m_input->toPlainText() : QString();
    // Worked out once for the whole text; each term row then gets the number of ranges under its
    // own key, which decides between its three forms.
    const auto ranges = pipeline::highlightRanges(input, text);
    for (const QString &term : input.protectedTerms)
        layout->addWidget(termRow(term, int(pipeline::rangesOf(ranges, pipeline::termKey(term)).size())));
    // The key is made from the note and its position, hence a loop by index.
    for (qsizetype i = 0; i < input.authorNotes.size(); ++i)
        layout->addWidget(noteRow(input.authorNotes.at(i), pipeline::noteKey(input.authorNotes.at(i), i)));
    if (input.protectedTerms.isEmpty() && input.authorNotes.isEmpty() && m_editingKey.isEmpty()) {
        auto *empty = secondaryLabel(list);
        empty->setObjectName(QStringLiteral("notesEmpty"));
        empty->setText(tr("No terms or notes yet"));
        layout->addWidget(empty);
    }
    // Takes up the spare height, so a few rows stay together at the top instead of spreading out.
    layout->addStretch();

    // The old list may hold the button whose click led here.
    if (QWidget *old = m_listScroll->takeWidget()) {
        old->hide();
        // takeWidget passes ownership to the caller, so the old list has to be deleted here.
        old->deleteLater();
    }
    m_listScroll->setWidget(list);
    // The scroll bar limits the value to its range, so a list that has become shorter may end up
    // at a smaller offset.
    m_listScroll->verticalScrollBar()->setValue(scroll);
    if (m_meaningEditor && editorFocused) {
        m_meaningEditor->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = m_meaningEditor->textCursor();
        // noteRow leaves the cursor at the end of the text, so the earlier place is put back. It
        // is limited to the text length because QTextCursor refuses a position past the end: 12 in
        // a text now 8 characters long becomes 8.
        cursor.setPosition(std::min(editorCursor, int(m_meaningEditor->toPlainText().size())));
        m_meaningEditor->setTextCursor(cursor);
    }
}

// Makes the part that term and note rows share and returns its pieces for the caller to finish.
// The top line is not yet in the row's layout: the caller adds its buttons and must then pass it
// to addLayout, or the icon and label are never laid out. The card has no parent until rebuildList
// adds it to the list.
WritingToolsPanel::RowStart WritingToolsPanel::startRow(const QString &name, const QString &key,
    Glyph glyph, const QString &iconTip, const QString &text, int spacing)
{
    auto *row = new CardFrame;
    row->setObjectName(name);
    // Lets revealSelectedRow find the card again by key after any number of rebuilds.
    row->setProperty(kKeyProperty, key);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSelected(key == m_selectedKey);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *icon = iconLabel(glyph, row);
    icon->setToolTip(iconTip);
    auto *label = new ClickableLabel(text, row);
    label->setObjectName(QStringLiteral("rowLabel"));
    rowText(label);
    label->setCursor(Qt::PointingHandCursor);
    label->onClicked = [this, key] { locate(key, false); };
    top->addWidget(icon);
    // The label alone stretches, which pushes the buttons added later to the right edge.
    top->addWidget(label, 1);
    return { row, layout, top, label };
}

// The count picks the form: 0 adds the "Not in source" line, 1 adds nothing, and 2 or more add the
// button that steps to the next occurrence.
QWidget *WritingToolsPanel::termRow(const QString &term, int occurrences)
{
    const QString key = pipeline::termKey(term);
    const RowStart start = startRow(QStringLiteral("termRow"), key, Glyph::Lock,
        tr("Mark as term"), term, 2);
    CardFrame *row = start.row;
    QVBoxLayout *layout = start.layout;
    QHBoxLayout *top = start.top;
    if (occurrences > 1) {
        auto *next = iconButton(nextOccurrenceIcon(), tr("Next occurrence"), row);
        next->setObjectName(QStringLiteral("nextOccurrenceButton"));
        connect(next, &QToolButton::clicked, this, [this, key] { locate(key, true); });
        top->addWidget(next);
    }
    auto *remove = iconButton(glyphIcon(Glyph::Close), tr("Delete"), row);
    remove->setObjectName(QStringLiteral("deleteButton"));
    connect(remove, &QToolButton::clicked, this, [this, key] { deleteItem(key); });
    top->addWidget(remove);
    layout->addLayout(top);
    if (occurrences == 0) {
        auto *missing = secondaryLabel(row);
        missing->setObjectName(QStringLiteral("notInSource"));
        missing->setText(tr("Not in source"));
        // The icon's size plus the 6 pixels of spacing in startRow's top line, so the text begins
        // under the term and not under the icon.
        missing->setIndent(kIconSize + 6);
        layout->addWidget(missing);
    }
    return row;
}

// Being edited, being relinked and being detached are checked separately, so one row can show the
// editor, the unlinked notice and the relink buttons together.
QWidget *WritingToolsPanel::noteRow(const AuthorNote &note, const QString &key)
{
    const RowStart start = startRow(QStringLiteral("noteRow"), key, Glyph::Chat,
        tr("Add context"), note.isWholeText() ? tr("Whole text") : note.spanText, 4);
    CardFrame *row = start.row;
    QVBoxLayout *layout = start.layout;
    QHBoxLayout *top = start.top;
    if (note.isWholeText())
        setRole(start.label, role::kSecondary);
    const bool editing = key == m_editingKey;
    if (!editing) {
        auto *edit = textButton(QStringLiteral("editNoteButton"), row);
        edit->setText(tr("Edit", "button"));
        edit->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));
        connect(edit, &QPushButton::clicked, this, [this, key] { startEditing(key); });
        top->addWidget(edit);
    }
    auto *more = iconButton(glyphIcon(Glyph::More), tr("More actions"), row);
    more->setObjectName(QStringLiteral("moreActionsButton"));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto *menu = new QMenu(more);
    // A note on the whole text has no passage, so there is no target to change.
    if (!note.isWholeText()) {
        QAction *relink = menu->addAction(tr("Change target"));
        relink->setObjectName(QStringLiteral("changeTargetAction"));
        connect(relink, &QAction::triggered, this, [this, key] { startRelink(key); });
    }
    QAction *remove = menu->addAction(tr("Delete"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    // Queued: the menu belongs to the row the deletion replaces.
    connect(remove, &QAction::triggered, this, [this, key] { deleteItem(key); }, Qt::QueuedConnection);
    more->setMenu(menu);
    top->addWidget(more);
    layout->addLayout(top);

    if (note.detached) {
        auto *unlinked = new QLabel(tr("Unlinked — not applied"), row);
        unlinked->setObjectName(QStringLiteral("unlinkedLabel"));
        setRole(unlinked, role::kError);
        unlinked->setWordWrap(true);
        layout->addWidget(unlinked);
    }

    if (editing) {
        auto *editor = new ComposingTextEdit(row);
        editor->setMaxLength(kMaxFieldLength);
        editor->setObjectName(QStringLiteral("meaningEditor"));
        editor->setProperty(kOwnEditingKeys, true);
        editor->setPlaceholderText(note.isWholeText() ? tr("Add context for this text")
                                                      : tr("Explain what you mean"));
        editor->setAccessibleName(editor->placeholderText());
        // The text goes in before textChanged is connected, so filling the editor does not write
        // the note back through change().
        editor->setPlainText(note.meaning);
        editor->moveCursor(QTextCursor::End);
        fitLines(editor, kMeaningMinLines, kMeaningMaxLines);
        editor->installEventFilter(this);
        // Each edit is stored at once. It starts from current() at that moment, not from the input
        // the row was built from, so changes made to other items since then are kept.
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, key] {
            fitLines(editor, kMeaningMinLines, kMeaningMaxLines);
            change(pipeline::withMeaning(current(), key, editor->toPlainText()));
        });
        // Only the end of a composition stores the text, while the controls are refreshed at both
        // its start and its end.
        editor->onComposition = [this, editor, key](bool composing) {
            if (!composing)
                change(pipeline::withMeaning(current(), key, editor->toPlainText()));
            refreshControls();
        };
        layout->addWidget(editor);
        auto *done = textButton(QStringLiteral("doneEditingButton"), row);
        done->setText(tr("Done editing") + QStringLiteral("  Ctrl+Enter"));
        connect(done, &QPushButton::clicked, this, &WritingToolsPanel::finishEditing);
        layout->addWidget(done, 0, Qt::AlignRight);
        // rebuildList reads the focus and cursor from this pointer before it replaces the row.
        m_meaningEditor = editor;
        m_doneEditing = done;
    } else {
        auto *meaning = new QLabel(row);
        meaning->setObjectName(QStringLiteral("meaningLabel"));
        rowText(meaning);
        // A meaning of nothing but spaces counts as missing here, though the stored text is left
        // as it is.
        if (note.meaning.trimmed().isEmpty()) {
            meaning->setText(tr("No explanation yet"));
            setRole(meaning, role::kSecondary);
        } else {
            meaning->setText(note.meaning);
        }
        layout->addWidget(meaning);
    }

    if (key == m_relinkKey) {
        auto *hint = secondaryLabel(row);
        hint->setText(tr("Select a passage in the source"));
        layout->addWidget(hint);
        // One above the other: side by side they do not fit the narrow panel in every language.
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(0);
        auto *cancel = textButton(QStringLiteral("cancelRelinkButton"), row);
        cancel->setText(tr("Cancel"));
        connect(cancel, &QPushButton::clicked, this, [this] {
            m_relinkKey.clear();
            refresh();
        });
        auto *link = textButton(QStringLiteral("linkToSelectionButton"), row);
        link->setText(tr("Link to selection"));
        // Reflects the selection at the time the row is built.
        link->setEnabled(inputSelection().has_value());
        connect(link, &QPushButton::clicked, this, &WritingToolsPanel::linkToSelection);
        buttons->addWidget(link, 0, Qt::AlignRight);
        buttons->addWidget(cancel, 0, Qt::AlignRight);
        layout->addLayout(buttons);
        m_linkButton = link;
    }
    return row;
}

// Looks only in the list now in the scroll area, so after a change to the items it has to run
// after rebuildList. Without a list or a row with the selected key, nothing scrolls.
void WritingToolsPanel::revealSelectedRow()
{
    if (!m_listScroll->widget())
        return;
    const auto rows = m_listScroll->widget()->findChildren<CardFrame *>();
    for (CardFrame *row : rows)
        if (row->property(kKeyProperty).toString() == m_selectedKey)
            m_listScroll->ensureWidgetVisible(row);
}

} // namespace velkarion::ui
