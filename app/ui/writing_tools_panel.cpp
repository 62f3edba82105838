/*
 * Runs a toolbar and a notes panel beside a text input and keeps both in step with the author
 * input held by the workspace controller. Edits go through change(), which stores a pending input
 * and restarts a timer; when it fires, applyNow() hands that input over for good. Controller and
 * text changes lead to refresh(), which drops stale state, rebuilds the rows if signature()
 * differs, then updates controls and highlights. The selected, edited and relinked items are
 * remembered by key, so they outlast a rebuild of the rows. An event filter adds shortcuts,
 * input-method state and theme and language changes.
 */
#include "ui/writing_tools_panel.h"

#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/composing_text_edit.h"
#include "ui/writing_tools_widgets.h"

#include <QBoxLayout>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velkarion::ui {

using pipeline::AuthorInput;
using pipeline::AuthorNote;
using pipeline::WritingTask;

using namespace tools;

// This object is not a widget, so the toolbar and the panel are given the parent widget instead.
// Both must be built before retranslate(), which sets the texts of their controls and runs the
// first refresh(). The seen revision starts at the controller's current one, so that refresh does
// not take it for a change.
WritingToolsPanel::WritingToolsPanel(pipeline::WorkspaceController &controller,
    QPlainTextEdit *input, const core::AppConfig &config, QWidget *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_input(input)
    , m_seenRevision(controller.authorInputRevision())
{
    m_applyTimer.setSingleShot(true);
    // Held to 0..86,400,000 ms, which fits an int. A negative setting becomes 0, and
    // restartApplyTimer() does not start the timer at 0, so 0 turns the automatic apply off.
    m_applyTimer.setInterval(int(std::clamp<std::int64_t>(config.autoRunMs, 0, 24 * 3600 * 1000)));
    connect(&m_applyTimer, &QTimer::timeout, this, &WritingToolsPanel::applyNow);

    buildToolbar();
    m_toolbar->setParent(parent);
    buildNotesPanel();
    m_notes->setParent(parent);

    connect(&controller, &pipeline::WorkspaceController::changed, this, &WritingToolsPanel::refresh);
    if (input) {
        input->installEventFilter(this);
        connect(input, &QPlainTextEdit::textChanged, this, &WritingToolsPanel::refresh);
        connect(input, &QPlainTextEdit::cursorPositionChanged, this, &WritingToolsPanel::followCaret);
        connect(input, &QPlainTextEdit::selectionChanged, this, &WritingToolsPanel::followCaret);
    }
    retranslate();
}

// The input can live on, so it is freed of the filter and the highlights. The toolbar and panel
// belong to the parent widget and have to be deleted by hand here.
WritingToolsPanel::~WritingToolsPanel()
{
    if (m_input) {
        m_input->removeEventFilter(this);
        m_input->setExtraSelections({});
    }
    delete m_toolbar.data();
    delete m_notes.data();
}

bool WritingToolsPanel::sideBySide(int availableWidth) { return availableWidth >= kSideBySideMinWidth; }

int WritingToolsPanel::sideWidth(int availableWidth)
{
    return std::clamp(int(std::lround(availableWidth * kSideWidthShare)), kSideMinWidth, kSideMaxWidth);
}

void WritingToolsPanel::setSideBySide(bool sideBySide)
{
    m_sideBySide = sideBySide;
    m_divider->setVisible(sideBySide);
}

// The fixed parts grow with the text scale. The list is added after scaling, because its rows'
// size hint is already in real pixels; only its upper limit is scaled. The pending and idle parts
// count only while the list is closed.
int WritingToolsPanel::preferredNarrowHeight(double textScale) const
{
    if (!m_controller)
        return 0;
    int height = kNarrowBase;
    if (!current().isEmpty())
        height += kNarrowContent;
    int list = 0;
    if (m_expanded) {
        // The open list as tall as its rows, up to a point; it scrolls beyond.
        const QWidget *rows = m_listScroll->widget();
        const int content = rows ? rows->sizeHint().height() : 0;
        list = std::min(content + kNarrowListPadding, int(std::lround(kNarrowExpanded * textScale)));
    } else if (m_controller->pendingAuthorInput()) {
        height += kNarrowPending + (m_undo ? kNarrowExtraButton : 0);
    } else {
        height += kNarrowIdle
            + (m_controller->canRestore() || m_controller->canRedo() ? kNarrowExtraButton : 0);
    }
    return int(std::lround(height * textScale)) + list;
}

int WritingToolsPanel::naturalHeight() const
{
    if (!m_notes)
        return 0;
    // The list counts for nothing in the panel's size hint; its rows' own hint is what it needs.
    int height = m_notes->sizeHint().height();
    // isVisibleTo() tells whether the list would show along with the panel, so the height is also
    // right while the panel itself is hidden.
    if (m_listScroll->isVisibleTo(m_notes)) {
        const QWidget *rows = m_listScroll->widget();
        height += rows ? rows->sizeHint().height() : 0;
    }
    return height;
}

// ---- building -----------------------------------------------------------------------------------

void WritingToolsPanel::buildToolbar()
{
    m_toolbar = new QWidget;
    m_toolbar->setObjectName(QStringLiteral("writingToolsToolbar"));
    auto *layout = new QHBoxLayout(m_toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_markTerm = textButton(QStringLiteral("markTermButton"), m_toolbar);
    m_markTerm->setIcon(glyphIcon(Glyph::Lock));
    // A click does not take the focus, so the input keeps it while its selection is marked; the
    // Tab key still reaches the button.
    m_markTerm->setFocusPolicy(Qt::TabFocus);
    connect(m_markTerm, &QPushButton::clicked, this, &WritingToolsPanel::addTerm);
    m_addContext = textButton(QStringLiteral("addContextButton"), m_toolbar);
    m_addContext->setIcon(glyphIcon(Glyph::Chat));
    m_addContext->setFocusPolicy(Qt::TabFocus);
    connect(m_addContext, &QPushButton::clicked, this, &WritingToolsPanel::addNote);
    layout->addWidget(m_markTerm);
    layout->addWidget(m_addContext);
    layout->addStretch();
    m_toolbar->installEventFilter(this);
}

void WritingToolsPanel::buildNotesPanel()
{
    m_notes = new QWidget;
    m_notes->setObjectName(QStringLiteral("writingNotesPanel"));
    m_notes->installEventFilter(this);
    auto *outer = new QHBoxLayout(m_notes);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_divider = new QFrame(m_notes);
    m_divider->setFrameShape(QFrame::VLine);
    m_divider->setFrameShadow(QFrame::Plain);
    m_divider->setForegroundRole(QPalette::Midlight);
    m_divider->hide();
    outer->addWidget(m_divider);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(kPadding, 0, kPadding, 0);
    column->setSpacing(kSpacing);
    outer->addLayout(column, 1);

    column->addWidget(buildRequestSection());

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_header = new QLabel(m_notes);
    m_header->setObjectName(QStringLiteral("notesHeader"));
    QFont bold = m_header->font();
    bold.setWeight(QFont::DemiBold);
    m_header->setFont(bold);
    m_header->setWordWrap(true);
    m_toggle = textButton(QStringLiteral("notesToggle"), m_notes);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        refresh();
    });
    header->addWidget(m_header, 1);
    header->addWidget(m_toggle);
    column->addLayout(header);

    m_listScroll = new QScrollArea(m_notes);
    m_listScroll->setObjectName(QStringLiteral("notesList"));
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setFocusPolicy(Qt::NoFocus); // its rows' controls take the focus
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScroll->setWidget(new QWidget);
    // The list takes the panel's spare height; what its rows need is added in naturalHeight().
    // Its least height would otherwise be a scroll bar's, taller than one or two rows.
    m_listScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_listScroll->setMinimumHeight(1);
    column->addWidget(m_listScroll, 1);

    m_attention = secondaryLabel(m_notes);
    m_attention->setObjectName(QStringLiteral("attentionLabel"));
    column->addWidget(m_attention);

    m_undoButton = textButton(QStringLiteral("undoDeletionButton"), m_notes);
    connect(m_undoButton, &QPushButton::clicked, this, &WritingToolsPanel::undoDeletion);
    column->addWidget(m_undoButton, 0, Qt::AlignLeft);

    m_restore = textButton(QStringLiteral("restoreButton"), m_notes);
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->restoreOrRedo();
    });
    column->addWidget(m_restore, 0, Qt::AlignLeft);
    m_pending = secondaryLabel(m_notes);
    m_pending->setObjectName(QStringLiteral("pendingChangesLabel"));
    column->addWidget(m_pending);

    m_clearAll = textButton(QStringLiteral("clearAllButton"), m_notes);
    connect(m_clearAll, &QPushButton::clicked, this, &WritingToolsPanel::clearAll);
    column->addWidget(m_clearAll, 0, Qt::AlignLeft);
    column->addStretch(0);

    // The shortcut works while the focus is inside the area it belongs to. The same keys pressed
    // in the input are handled by eventFilter().
    for (QWidget *area : { m_notes.data(), m_toolbar.data() }) {
        auto *clearShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")), area);
        clearShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(clearShortcut, &QShortcut::activated, this, &WritingToolsPanel::clearAll);
    }
}

void WritingToolsPanel::redrawIcons()
{
    // Cleared before the early return, so that the next palette change can queue a redraw again.
    m_themeRefreshQueued = false;
    if (!m_toolbar || !m_notes)
        return;
    // Buttons draw the shared glyphs at paint time; pixmaps and rows are made again.
    m_requestIcon->setPixmap(glyphIcon(Glyph::Edit).pixmap(kIconSize, kIconSize));
    // signature() joins many parts and is not empty, so an emptied copy makes refresh() rebuild
    // the rows.
    m_signature.clear();
    refresh();
}

void WritingToolsPanel::retranslate()
{
    m_markTerm->setText(tr("Mark as term") + QStringLiteral("  ") + shortcutHint(u'T'));
    m_markTerm->setToolTip(tr("Keep this term’s exact spelling throughout this text"));
    m_addContext->setText(tr("Add context") + QStringLiteral("  ") + shortcutHint(u'C'));
    m_requestOptional->setText(tr("Optional"));
    m_startAgain->setText(tr("Start from the situation again"));
    m_clearRequest->setText(tr("Clear request"));
    m_attention->setText(tr("Some targets need attention"));
    m_undoButton->setText(tr("Undo deletion"));
    m_pending->setText(tr("Pending changes"));
    m_clearAll->setText(tr("Clear all context") + QStringLiteral("  ") + shortcutHint(u'D'));
    // The signature does not include the language, so it is emptied here to have the rows made
    // again.
    m_signature.clear();
    refresh();
}

// ---- state --------------------------------------------------------------------------------------

AuthorInput WritingToolsPanel::current() const
{
    if (!m_controller)
        return {};
    // A pending input wins even when it is empty: after the last note is deleted, the list shows
    // nothing rather than the committed notes.
    return m_controller->pendingAuthorInput().value_or(m_controller->committedAuthorInput());
}

bool WritingToolsPanel::panelComposing() const
{
    return m_request->composing() || (m_meaningEditor && m_meaningEditor->composing());
}

std::optional<pipeline::InputSelection> WritingToolsPanel::inputSelection() const
{
    if (!m_input)
        return std::nullopt;
    const QTextCursor cursor = m_input->textCursor();
    return pipeline::trimmedSelection(m_input->toPlainText(), cursor.anchor(), cursor.position(),
        m_inputComposing);
}

// No selection is asked for, unlike in addTerm(): without one the note is about the whole text, as
// the button's tooltip says.
bool WritingToolsPanel::canAddNote() const
{
    return m_controller && !panelComposing() && !m_controller->composing() && !m_inputComposing;
}

bool WritingToolsPanel::canClearAll() const
{
    return m_controller && !m_controller->composing() && !panelComposing() && !current().isEmpty();
}

void WritingToolsPanel::change(const AuthorInput &next)
{
    if (!m_controller)
        return;
    m_controller->updatePendingAuthorInput(next);
    restartApplyTimer();
}

// Starting a running timer begins the wait anew, so edits in quick succession are applied
// together. With a delay of 800 ms, edits at 0 and 500 ms are applied at 1300 ms. If nothing is
// pending any more, a timer still running ends without effect in applyNow().
void WritingToolsPanel::restartApplyTimer()
{
    if (m_controller && m_applyTimer.interval() > 0 && m_controller->pendingAuthorInput())
        m_applyTimer.start();
}

void WritingToolsPanel::applyNow()
{
    if (!m_controller)
        return;
    const auto &pending = m_controller->pendingAuthorInput();
    // The timer fires once per start, so after this return, or the next one, the changes stay
    // pending until it is started again.
    if (!pending || m_controller->composing() || panelComposing())
        return;
    // A note whose editor is still blank has just been begun; applying now would pass it through
    // withoutBlankNotes() before anything is typed.
    if (m_meaningEditor && m_meaningEditor->toPlainText().trimmed().isEmpty())
        return;
    // Dropped before the controller is called, so that a refresh it sets off shows neither the
    // relinking nor the offer to undo.
    m_relinkKey.clear();
    m_undo.reset();
    const AuthorInput applied = pipeline::withoutBlankNotes(*pending);
    m_controller->applyGuidance(applied);
}

// ---- operations ---------------------------------------------------------------------------------

void WritingToolsPanel::addTerm()
{
    const auto selection = inputSelection();
    if (!selection || !m_controller)
        return;
    change(pipeline::withTerm(current(), selection->text));
    // The key follows from the term's text alone, so the row can be selected without looking the
    // term up.
    selectRow(pipeline::termKey(selection->text));
}

void WritingToolsPanel::addNote()
{
    if (!canAddNote())
        return;
    const AuthorInput before = current();
    const AuthorNote note = pipeline::newNote(m_noteIds.next(), inputSelection());
    // The number of notes before the addition is the index of a note put at the end: with two
    // notes present it is 2, the index signature() would use for it.
    const QString key = pipeline::noteKey(note, before.authorNotes.size());
    // Set before change(), so that a refresh set off by the controller during the update already
    // treats the new note as open and selected.
    m_editingKey = key;
    m_selectedKey = key;
    m_expanded = true;
    change(pipeline::withNote(before, note));
    // Makes the row now, so that its editor exists when the focus is given to it below.
    refresh();
    revealSelectedRow();
    if (m_meaningEditor)
        m_meaningEditor->setFocus(Qt::OtherFocusReason);
    // Once the panel has made room for the new row: its heading and "Done editing" in view.
    QMetaObject::invokeMethod(this, &WritingToolsPanel::revealSelectedRow, Qt::QueuedConnection);
}

void WritingToolsPanel::deleteItem(const QString &key)
{
    const auto deletion = pipeline::deleteItem(current(), key, m_input ? m_input->toPlainText() : QString());
    if (!deletion)
        return;
    // The record keeps the author input from before the deletion together with the input text of
    // that moment, which synchronise() compares with the present text.
    m_undo = deletion->undo;
    if (m_editingKey == key)
        m_editingKey.clear();
    if (m_relinkKey == key)
        m_relinkKey.clear();
    if (m_selectedKey == key)
        m_selectedKey.clear();
    change(deletion->after);
    refresh();
}

void WritingToolsPanel::undoDeletion()
{
    if (!m_undo)
        return;
    // Copied first, because reset() destroys the record it is read from.
    const AuthorInput before = m_undo->before;
    m_undo.reset();
    change(before);
    refresh();
}

void WritingToolsPanel::clearAll()
{
    if (!canClearAll())
        return;
    // A timer left running could otherwise fire an apply after the clearing.
    m_applyTimer.stop();
    m_selectedKey.clear();
    m_editingKey.clear();
    m_relinkKey.clear();
    m_undo.reset();
    m_controller->clearGuidance(panelComposing());
}

void WritingToolsPanel::startEditing(const QString &key)
{
    m_editingKey = key;
    m_selectedKey = key;
    // Opens the editor for the note. If no note has this key, synchronise() clears m_editingKey
    // again during the call.
    refresh();
    if (m_meaningEditor) {
        m_meaningEditor->setFocus(Qt::OtherFocusReason);
        m_meaningEditor->moveCursor(QTextCursor::End);
    }
}

// Does nothing while the editor is composing, because closing it then would cut off text the input
// method has not committed yet.
void WritingToolsPanel::finishEditing()
{
    if (m_meaningEditor && m_meaningEditor->composing())
        return;
    m_editingKey.clear();
    refresh();
}

// First half of relinking: the key is remembered and the focus goes to the input, where a passage
// can be selected. linkToSelection() does the second half.
void WritingToolsPanel::startRelink(const QString &key)
{
    m_relinkKey = key;
    m_selectedKey = key;
    refresh();
    if (m_input)
        m_input->setFocus(Qt::OtherFocusReason);
}

void WritingToolsPanel::linkToSelection()
{
    const auto selection = inputSelection();
    if (!selection || m_relinkKey.isEmpty())
        return;
    // The key is copied because it is still needed for the change and for locate(). The member is
    // cleared before change(), so that a refresh during it no longer shows the note as waiting for
    // a passage.
    const QString key = m_relinkKey;
    m_relinkKey.clear();
    change(pipeline::relinked(current(), key, *selection));
    m_selectedKey = key;
    refresh();
    locate(key, false);
}

// Moves the input's selection to the item's first range, or to its next one.
void WritingToolsPanel::locate(const QString &key, bool next)
{
    if (!m_input)
        return;
    // Set before the cursor moves, because the move runs followCaret(), which passes the selected
    // key on to keyAtSelection().
    m_selectedKey = key;
    const QString text = m_input->toPlainText();
    const auto ranges = pipeline::highlightRanges(current(), text);
    std::optional<pipeline::HighlightRange> target;
    if (next) {
        target = pipeline::nextOccurrence(ranges, key, m_input->textCursor().selectionStart());
    } else {
        const auto own = pipeline::rangesOf(ranges, key);
        if (!own.isEmpty())
            target = own.first();
    }
    if (target) {
        QTextCursor cursor = m_input->textCursor();
        // The first call puts anchor and caret at the start, the second moves the caret alone: a
        // range 4..9 ends with the anchor at 4 and the caret at 9.
        cursor.setPosition(int(target->start));
        cursor.setPosition(int(target->end), QTextCursor::KeepAnchor);
        m_input->setTextCursor(cursor);
        m_input->setFocus(Qt::OtherFocusReason);
        m_input->ensureCursorVisible();
    }
    refresh();
}

void WritingToolsPanel::selectRow(const QString &key)
{
    m_selectedKey = key;
    m_expanded = true;
    refresh();
    revealSelectedRow();
}

// Selects the item under the caret, but only while the input has the focus, so that caret changes
// made while working in the panel do not switch rows. Where there is no item, the earlier
// selection stays. If the item is selected already, a closed list is not opened again.
void WritingToolsPanel::followCaret()
{
    if (m_input && m_input->hasFocus() && m_controller) {
        const QTextCursor cursor = m_input->textCursor();
        const auto ranges = pipeline::highlightRanges(current(), m_input->toPlainText());
        const auto key = pipeline::keyAtSelection(ranges, cursor.anchor(), cursor.position(),
            m_selectedKey);
        if (key && *key != m_selectedKey) {
            selectRow(*key);
            return;
        }
    }
    refresh();
}

// ---- showing ------------------------------------------------------------------------------------

void WritingToolsPanel::synchronise()
{
    const int revision = m_controller->authorInputRevision();
    // A new revision means the author input was replaced, so the keys, the undo record and the
    // running wait no longer belong to it. While the meaning editor is composing, m_seenRevision
    // is left as it is, so the difference is still found at a later refresh.
    if (revision != m_seenRevision && !(m_meaningEditor && m_meaningEditor->composing())) {
        m_seenRevision = revision;
        m_applyTimer.stop();
        m_selectedKey.clear();
        m_editingKey.clear();
        m_relinkKey.clear();
        m_undo.reset();
    }
    // The record is tied to the text it was made with, where the notes' positions fit; any edit of
    // the text ends the offer to undo.
    if (m_undo && m_input && m_undo->inputText != m_input->toPlainText())
        m_undo.reset();
    // An item that is gone can be neither edited nor relinked.
    const AuthorInput input = current();
    if (!m_editingKey.isEmpty() && pipeline::noteIndexOf(input, m_editingKey) < 0)
        m_editingKey.clear();
    if (!m_relinkKey.isEmpty() && pipeline::noteIndexOf(input, m_relinkKey) < 0)
        m_relinkKey.clear();
}

// Puts what the rows depend on into one string, so that refresh() can tell with a single
// comparison whether to rebuild them. Anything new that a row shows has to be added here too, or
// the row goes stale when it changes.
QString WritingToolsPanel::signature() const
{
    const auto &controller = *m_controller;
    const AuthorInput input = current();
    const QString text = m_input ? m_input->toPlainText() : QString();
    QStringList parts { QString::number(controller.viewRevision()),
        QString::number(int(controller.task())),
        controller.revisionSource() ? controller.revisionSource()->text : QStringLiteral("-"),
        QString::number(controller.pendingAuthorInput().has_value()),
        QString::number(controller.writingToolsOpen()), QString::number(controller.canRestore()),
        QString::number(controller.canRedo()), QString::number(text.isEmpty()), m_selectedKey,
        m_editingKey, m_relinkKey,
        QString::number(!m_relinkKey.isEmpty() && !inputSelection().has_value()),
        QString::number(m_undo.has_value()), QString::number(m_expanded),
        QString::number(input.isEmpty()) };
    const auto ranges = pipeline::highlightRanges(input, text);
    // Typing can change how often a term occurs while the author input stays the same, so the
    // count is included: going from two occurrences to three rebuilds the rows, typing elsewhere
    // does not.
    for (const QString &term : input.protectedTerms)
        parts << term
              << QString::number(pipeline::rangesOf(ranges, pipeline::termKey(term)).size());
    for (qsizetype i = 0; i < input.authorNotes.size(); ++i) {
        const AuthorNote &note = input.authorNotes.at(i);
        const QString key = pipeline::noteKey(note, i);
        // The note being edited is entered with a fixed mark instead of its meaning. Otherwise
        // each typed character would change the signature, and the rebuild would replace the
        // editor under the user's caret.
        parts << key << note.spanText << QString::number(note.start)
              << QString::number(note.detached)
              << (key == m_editingKey ? QStringLiteral("…") : note.meaning);
    }
    // The control character keeps neighbouring parts apart; without it "1", "23" and "12", "3"
    // would both read "123".
    return parts.join(QChar(0x1f));
}

// The order matters: synchronise() may clear keys that signature() includes, and the controls come
// after the rows because some of them, such as the link button, sit in a row.
void WritingToolsPanel::refresh()
{
    if (!m_controller || !m_notes || !m_toolbar)
        return;
    synchronise();
    refreshRequestSection();
    const QString now = signature();
    if (now != m_signature) {
        // Stored before the rebuild, so that a refresh set off while the rows are made does not
        // start another rebuild.
        m_signature = now;
        rebuildList();
    }
    refreshControls();
    refreshHighlights();
    const int height = preferredNarrowHeight();
    // refresh() runs on each change of the text, so the signal is sent only when the height really
    // differs, which spares listeners needless layout work.
    if (height != m_shownNarrowHeight) {
        m_shownNarrowHeight = height;
        Q_EMIT narrowHeightChanged();
    }
}

void WritingToolsPanel::refreshControls()
{
    const auto &controller = *m_controller;
    const AuthorInput input = current();
    const bool composing = controller.composing() || panelComposing();
    const auto selection = inputSelection();

    m_markTerm->setEnabled(selection.has_value());
    m_addContext->setEnabled(canAddNote());
    m_addContext->setToolTip(selection ? tr("Selected passage only") : tr("Whole text"));

    m_startAgain->setEnabled(!composing && !controller.pendingAuthorInput());
    m_clearRequest->setEnabled(!panelComposing());

    // Terms and notes are counted together: two terms and one note show as 3. With none, the title
    // stands alone.
    const qsizetype count = input.protectedTerms.size() + input.authorNotes.size();
    // No-break spaces keep the count with the title when the narrow panel wraps it.
    m_header->setText(count ? tr("Writing notes") + QStringLiteral("\u00A0·\u00A0") + QString::number(count)
                            : tr("Writing notes"));
    m_toggle->setText(m_expanded ? tr("Collapse notes") : tr("Show notes"));
    m_listScroll->setVisible(m_expanded);
    const QString text = m_input ? m_input->toPlainText() : QString();
    // True if a note has lost its passage or a term is no longer found in the text.
    const bool attention = std::any_of(input.authorNotes.cbegin(), input.authorNotes.cend(),
                               [](const AuthorNote &note) { return note.detached; })
        || std::any_of(input.protectedTerms.cbegin(), input.protectedTerms.cend(),
            [&text](const QString &term) { return !pipeline::termOccursIn(term, text); });
    m_attention->setVisible(!m_expanded && attention);

    m_undoButton->setVisible(m_undo.has_value());
    const bool pending = controller.pendingAuthorInput().has_value();
    const bool offered = !pending && (controller.canRestore() || controller.canRedo());
    m_restore->setVisible(offered);
    // One button serves both directions: restored() chooses its label, icon and tooltip here, and
    // a click calls restoreOrRedo().
    if (controller.restored()) {
        m_restore->setText(tr("Redo changes"));
        m_restore->setIcon(glyphIcon(Glyph::Redo));
        m_restore->setToolTip(tr("Reapply the saved result, writing notes and editing request "
                                 "without generating again"));
    } else {
        m_restore->setText(tr("Restore previous result"));
        m_restore->setIcon(glyphIcon(Glyph::Undo));
        m_restore->setToolTip(
            tr("Restore the result, writing notes and editing request from before the last changes"));
    }
    m_pending->setVisible(pending);
    // Together these two lines match canClearAll(), so the button does not offer what clearAll()
    // would refuse.
    m_clearAll->setVisible(!input.isEmpty());
    m_clearAll->setEnabled(!composing);

    if (m_linkButton)
        m_linkButton->setEnabled(selection.has_value());
    if (m_doneEditing)
        m_doneEditing->setEnabled(!(m_meaningEditor && m_meaningEditor->composing()));
}

// Marks the ranges of the selected item. Extra selections are drawn over the text without changing
// the document, so they add no undo step. With no item selected the list is empty, which removes
// the earlier marks.
void WritingToolsPanel::refreshHighlights()
{
    if (!m_input)
        return;
    QList<QTextEdit::ExtraSelection> selections;
    if (!m_selectedKey.isEmpty()) {
        const ColorScheme &scheme = Theme::current().scheme();
        const auto ranges = pipeline::rangesOf(
            pipeline::highlightRanges(current(), m_input->toPlainText()), m_selectedKey);
        for (const auto &range : ranges) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(m_input->document());
            selection.cursor.setPosition(int(range.start));
            selection.cursor.setPosition(int(range.end), QTextCursor::KeepAnchor);
            selection.format.setBackground(scheme.secondaryContainer);
            selection.format.setForeground(scheme.onSecondaryContainer);
            selection.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            selection.format.setUnderlineColor(scheme.primary);
            selections << selection;
        }
    }
    m_input->setExtraSelections(selections);
}

bool WritingToolsPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == m_notes) {
        // Queued so that it runs after the resize has been dealt with; changing the section inside
        // the event could set off another resize.
        QMetaObject::invokeMethod(this, &WritingToolsPanel::refreshRequestSection, Qt::QueuedConnection);
        return false;
    }
    // Changing the application's palette and then its style sheet can bring several palette events
    // for one switch. The flag folds them into one redraw, which runs once both are in place.
    if (type == QEvent::PaletteChange && watched == m_notes && !m_themeRefreshQueued) {
        // Some icons are pixmaps in the theme's colours; a new theme arrives as a new palette.
        m_themeRefreshQueued = true;
        QMetaObject::invokeMethod(this, &WritingToolsPanel::redrawIcons, Qt::QueuedConnection);
        return false;
    }
    if (type == QEvent::LanguageChange && (watched == m_notes || watched == m_toolbar)) {
        // retranslate() covers the toolbar as well, so one of the two events is enough.
        if (watched == m_notes)
            retranslate();
        return false;
    }
    // Preedit text that is not empty means a composition is under way. The filter sees the event
    // before the input does, so the refresh is queued until the input has taken it in, and it is
    // asked for only when composing starts or ends.
    if (watched == m_input && type == QEvent::InputMethod) {
        const bool was = m_inputComposing;
        m_inputComposing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        if (was != m_inputComposing)
            QMetaObject::invokeMethod(this, &WritingToolsPanel::refresh, Qt::QueuedConnection);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Keeps only these four modifiers. The keypad's Enter carries a keypad modifier, which would
    // otherwise make Ctrl+Enter there fail the comparison below.
    const auto mods = key->modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool finishKey = (mods == Qt::ControlModifier
                               && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        || (mods == Qt::NoModifier && key->key() == Qt::Key_Escape);
    // The key is taken in both events, but acts only on the key press, so editing is not finished
    // twice. During a composition it is swallowed and the editor stays open.
    if (watched == m_meaningEditor && finishKey) {
        event->accept();
        if (type == QEvent::KeyPress && !m_meaningEditor->composing()) {
            finishEditing();
            // Back to the text; the note stays as typed.
            if (m_input)
                m_input->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    if (watched != m_input || mods != (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const int code = key->key();
    if (code != Qt::Key_T && code != Qt::Key_C && code != Qt::Key_D)
        return false;
    // Claimed before any application shortcut, then handled as a key press.
    event->accept();
    if (type == QEvent::ShortcutOverride)
        return true;
    // While something is composing, T and C are consumed without effect. D needs no check here,
    // because clearAll() asks canClearAll() itself.
    const bool composing = (m_controller && m_controller->composing()) || panelComposing();
    if (code == Qt::Key_D)
        clearAll();
    else if (!composing && code == Qt::Key_T)
        addTerm();
    else if (!composing && code == Qt::Key_C)
        addNote();
    return true;
}

} // namespace velkarion::ui
