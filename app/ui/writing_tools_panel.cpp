#include "ui/writing_tools_panel.h"

#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/icons.h"
#include "ui/theme.h"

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

namespace {

constexpr int kPadding = 10;
constexpr int kSpacing = 8;
constexpr int kRowSpacing = 6;
constexpr int kIconSize = 16;
constexpr int kRequestMinLines = 2;
constexpr int kRequestMaxLines = 6;
constexpr int kMeaningMinLines = 4;
constexpr int kMeaningMaxLines = 12;
constexpr int kDraftMaxLines = 6;
constexpr int kComposeRequestMinHeight = 160;
// Heights of the narrow layout's notes panel, before the text scale.
constexpr int kNarrowBase = 140;
constexpr int kNarrowContent = 52;
constexpr int kNarrowExpanded = 340;
constexpr int kNarrowPending = 95;
constexpr int kNarrowIdle = 70;
constexpr int kNarrowExtraButton = 48;

const char kKeyProperty[] = "itemKey";

QString shortcutHint(QChar letter) { return QStringLiteral("Ctrl+Shift+") + letter; }

// The glyph the shared icon set lacks: an arrow down to the next occurrence, drawn like the
// others, in the text colour of the theme in force.
QIcon nextOccurrenceIcon()
{
    const ColorScheme &scheme = Theme::current().scheme();
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(scheme.onSurface, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(8, 3), QPointF(8, 12.5));
    p.drawLine(QPointF(4.5, 9), QPointF(8, 12.5));
    p.drawLine(QPointF(11.5, 9), QPointF(8, 12.5));
    return QIcon(pixmap);
}

QLabel *iconLabel(Glyph glyph, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(glyphIcon(glyph).pixmap(kIconSize, kIconSize));
    label->setFixedSize(kIconSize, kIconSize);
    return label;
}

QToolButton *iconButton(const QIcon &icon, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

QPushButton *textButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    setRole(button, role::kText);
    button->setCursor(Qt::PointingHandCursor);
    // Narrower than elsewhere: the side panel is only 280 pixels wide at its narrowest.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 4px; }"));
    return button;
}

QLabel *secondaryLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    setRole(label, role::kSecondary);
    label->setWordWrap(true);
    return label;
}

// The number of visual lines of a plain text field's document.
int visualLines(const QPlainTextEdit *edit)
{
    int lines = 0;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return lines;
}

// Fits a text field's height to its content, between `minLines` and `maxLines` lines.
void fitLines(QPlainTextEdit *edit, int minLines, int maxLines)
{
    const int lines = std::clamp(visualLines(edit), minLines, maxLines);
    const int frame = 2 + 12; // the field's border and padding in the style sheet
    const int height = lines * edit->fontMetrics().lineSpacing()
        + int(2 * edit->document()->documentMargin()) + frame;
    if (edit->height() != height)
        edit->setFixedHeight(height);
}

// `text` cut after `maxLines` lines at `width`, with an ellipsis when cut.
QString elidedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int shown = 0;
    int end = 0;
    while (shown < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        end = line.textStart() + line.textLength();
        ++shown;
    }
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more)
        return text;
    return text.left(std::max(0, end - 1)).trimmed() + QStringLiteral("…");
}

// A row's wrapped text, top-aligned, which a long unbroken word cannot make wider than the row.
void rowText(QLabel *label)
{
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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
        if (onClicked && rect().contains(event->position().toPoint()))
            onClicked();
    }
};

} // namespace

// A text field of the panel that tells whether an input-method composition is in progress and
// keeps its text within kMaxFieldLength.
class PanelTextEdit final : public QPlainTextEdit
{
public:
    explicit PanelTextEdit(QWidget *parent)
        : QPlainTextEdit(parent)
    {
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { limit(); });
    }
    bool composing() const { return m_composing; }
    // Called when a composition begins (true) or ends (false).
    std::function<void(bool)> onComposition;

protected:
    void inputMethodEvent(QInputMethodEvent *event) override
    {
        const bool was = m_composing;
        m_composing = !event->preeditString().isEmpty();
        QPlainTextEdit::inputMethodEvent(event);
        if (!m_composing)
            limit(); // the composition is completed before the limit cuts
        if (was != m_composing && onComposition)
            onComposition(m_composing);
    }

private:
    void limit()
    {
        if (m_composing || toPlainText().size() <= WritingToolsPanel::kMaxFieldLength)
            return;
        QTextCursor cursor(document());
        cursor.setPosition(WritingToolsPanel::kMaxFieldLength);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    bool m_composing = false;
};

WritingToolsPanel::WritingToolsPanel(pipeline::WorkspaceController &controller,
    QPlainTextEdit *input, const core::AppConfig &config, QWidget *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_input(input)
    , m_seenRevision(controller.authorInputRevision())
{
    m_applyTimer.setSingleShot(true);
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

int WritingToolsPanel::preferredNarrowHeight(double textScale) const
{
    if (!m_controller)
        return 0;
    int height = kNarrowBase;
    if (!current().isEmpty())
        height += kNarrowContent;
    if (m_expanded)
        height += kNarrowExpanded;
    else if (m_controller->pendingAuthorInput())
        height += kNarrowPending + (m_undo ? kNarrowExtraButton : 0);
    else
        height += kNarrowIdle
            + (m_controller->canRestore() || m_controller->canRedo() ? kNarrowExtraButton : 0);
    return int(std::lround(height * textScale));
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

    // Request section, in its own scroll area: in compose the draft and the request can be tall.
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("requestSection"));
    auto *sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(kSpacing);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    m_requestIcon = iconLabel(Glyph::Edit, section);
    m_requestHeading = new QLabel(section);
    m_requestHeading->setObjectName(QStringLiteral("requestHeading"));
    m_requestHeading->setWordWrap(true);
    QFont bold = m_requestHeading->font();
    bold.setWeight(QFont::DemiBold);
    m_requestHeading->setFont(bold);
    m_requestOptional = secondaryLabel(section);
    m_requestOptional->setWordWrap(false);
    heading->addWidget(m_requestIcon);
    heading->addWidget(m_requestHeading, 1);
    heading->addWidget(m_requestOptional);
    sectionLayout->addLayout(heading);

    m_draft = secondaryLabel(section);
    m_draft->setObjectName(QStringLiteral("revisedDraft"));
    sectionLayout->addWidget(m_draft);
    m_startAgain = textButton(QStringLiteral("startAgainButton"), section);
    connect(m_startAgain, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->composeAgain();
    });
    sectionLayout->addWidget(m_startAgain, 0, Qt::AlignLeft);

    m_request = new PanelTextEdit(section);
    m_request->setObjectName(QStringLiteral("editingRequestField"));
    m_request->onComposition = [this](bool composing) {
        // A composition beginning already counts as a change: the tools open and hold requests.
        if (composing && m_controller && !m_updatingRequest) {
            AuthorInput next = current();
            next.editingRequest = m_request->toPlainText();
            change(next);
        } else if (!composing) {
            restartApplyTimer();
        }
    };
    connect(m_request, &QPlainTextEdit::textChanged, this, [this] {
        fitLines(m_request, kRequestMinLines, kRequestMaxLines);
        fitRequestSection();
        if (m_updatingRequest || !m_controller)
            return;
        const QString text = m_request->toPlainText();
        if (text != current().editingRequest) {
            AuthorInput next = current();
            next.editingRequest = text;
            change(next);
        }
        refreshControls();
    });
    fitLines(m_request, kRequestMinLines, kRequestMaxLines);
    sectionLayout->addWidget(m_request);
    m_clearRequest = textButton(QStringLiteral("clearRequestButton"), section);
    connect(m_clearRequest, &QPushButton::clicked, this, [this] { m_request->clear(); });
    sectionLayout->addWidget(m_clearRequest, 0, Qt::AlignRight);

    m_requestScroll = new QScrollArea(m_notes);
    m_requestScroll->setObjectName(QStringLiteral("requestScroll"));
    m_requestScroll->setWidgetResizable(true);
    m_requestScroll->setFrameShape(QFrame::NoFrame);
    m_requestScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_requestScroll->setWidget(section);
    column->addWidget(m_requestScroll);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_header = new QLabel(m_notes);
    m_header->setObjectName(QStringLiteral("notesHeader"));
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
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScroll->setWidget(new QWidget);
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

    for (QWidget *area : { m_notes.data(), m_toolbar.data() }) {
        auto *clearShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")), area);
        clearShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(clearShortcut, &QShortcut::activated, this, &WritingToolsPanel::clearAll);
    }
}

void WritingToolsPanel::redrawIcons()
{
    m_themeRefreshQueued = false;
    if (!m_toolbar || !m_notes)
        return;
    // Buttons draw the shared glyphs at paint time; pixmaps and rows are made again.
    m_requestIcon->setPixmap(glyphIcon(Glyph::Edit).pixmap(kIconSize, kIconSize));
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
    m_signature.clear();
    refresh();
}

// ---- state --------------------------------------------------------------------------------------

AuthorInput WritingToolsPanel::current() const
{
    if (!m_controller)
        return {};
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
    if (!pending || m_controller->composing() || panelComposing())
        return;
    if (m_meaningEditor && m_meaningEditor->toPlainText().trimmed().isEmpty())
        return;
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
    selectRow(pipeline::termKey(selection->text));
}

void WritingToolsPanel::addNote()
{
    if (!canAddNote())
        return;
    const AuthorInput before = current();
    const AuthorNote note = pipeline::newNote(m_noteIds.next(), inputSelection());
    const QString key = pipeline::noteKey(note, before.authorNotes.size());
    m_editingKey = key;
    m_selectedKey = key;
    m_expanded = true;
    change(pipeline::withNote(before, note));
    refresh();
    revealSelectedRow();
    if (m_meaningEditor)
        m_meaningEditor->setFocus(Qt::OtherFocusReason);
}

void WritingToolsPanel::deleteItem(const QString &key)
{
    const auto deletion = pipeline::deleteItem(current(), key, m_input ? m_input->toPlainText() : QString());
    if (!deletion)
        return;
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
    const AuthorInput before = m_undo->before;
    m_undo.reset();
    change(before);
    refresh();
}

void WritingToolsPanel::clearAll()
{
    if (!canClearAll())
        return;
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
    refresh();
    if (m_meaningEditor) {
        m_meaningEditor->setFocus(Qt::OtherFocusReason);
        m_meaningEditor->moveCursor(QTextCursor::End);
    }
}

void WritingToolsPanel::finishEditing()
{
    if (m_meaningEditor && m_meaningEditor->composing())
        return;
    m_editingKey.clear();
    refresh();
}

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
    if (revision != m_seenRevision && !(m_meaningEditor && m_meaningEditor->composing())) {
        m_seenRevision = revision;
        m_applyTimer.stop();
        m_selectedKey.clear();
        m_editingKey.clear();
        m_relinkKey.clear();
        m_undo.reset();
    }
    if (m_undo && m_input && m_undo->inputText != m_input->toPlainText())
        m_undo.reset();
    // An item that is gone can be neither edited nor relinked.
    const AuthorInput input = current();
    if (!m_editingKey.isEmpty() && pipeline::noteIndexOf(input, m_editingKey) < 0)
        m_editingKey.clear();
    if (!m_relinkKey.isEmpty() && pipeline::noteIndexOf(input, m_relinkKey) < 0)
        m_relinkKey.clear();
}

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
    for (const QString &term : input.protectedTerms)
        parts << term
              << QString::number(pipeline::rangesOf(ranges, pipeline::termKey(term)).size());
    for (qsizetype i = 0; i < input.authorNotes.size(); ++i) {
        const AuthorNote &note = input.authorNotes.at(i);
        const QString key = pipeline::noteKey(note, i);
        parts << key << note.spanText << QString::number(note.start)
              << QString::number(note.detached)
              << (key == m_editingKey ? QStringLiteral("…") : note.meaning);
    }
    return parts.join(QChar(0x1f));
}

void WritingToolsPanel::refresh()
{
    if (!m_controller || !m_notes || !m_toolbar)
        return;
    synchronise();
    refreshRequestSection();
    const QString now = signature();
    if (now != m_signature) {
        m_signature = now;
        rebuildList();
    }
    refreshControls();
    refreshHighlights();
    const int height = preferredNarrowHeight();
    if (height != m_shownNarrowHeight) {
        m_shownNarrowHeight = height;
        Q_EMIT narrowHeightChanged();
    }
}

void WritingToolsPanel::refreshRequestSection()
{
    const auto &controller = *m_controller;
    const bool compose = controller.task() == WritingTask::Compose;
    const auto &source = controller.revisionSource();
    if (!compose) {
        m_requestHeading->setText(tr("Editing request"));
        m_request->setPlaceholderText(tr("e.g. Keep my tone, improve flow"));
    } else if (source) {
        m_requestHeading->setText(tr("How should this change?"));
        m_request->setPlaceholderText(tr("e.g. Less excited, or shorter"));
    } else {
        m_requestHeading->setText(tr("Reply intent (optional)"));
        m_request->setPlaceholderText(
            tr("If you pasted a message, say how to respond, e.g. thank them warmly."));
    }
    m_requestOptional->setVisible(!compose);
    const bool revising = compose && source.has_value();
    m_draft->setVisible(revising);
    m_startAgain->setVisible(revising);
    if (revising) {
        const int width = std::max(m_notes->width() - 2 * kPadding, 120);
        m_draft->setText(elidedLines(source->text, m_draft->font(), width, kDraftMaxLines));
        m_draft->setToolTip(source->text);
    }
    const QString request = current().editingRequest;
    if (!m_request->composing() && m_request->toPlainText() != request) {
        m_updatingRequest = true;
        m_request->setPlainText(request);
        m_request->moveCursor(QTextCursor::End);
        m_updatingRequest = false;
    }
    m_clearRequest->setVisible(!m_request->toPlainText().isEmpty());
    fitRequestSection();
}

void WritingToolsPanel::fitRequestSection()
{
    if (!m_requestScroll)
        return;
    QLayout *layout = m_requestScroll->widget()->layout();
    layout->activate();
    const int width = std::max(m_requestScroll->viewport()->width(), 1);
    const int content = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                    : layout->totalSizeHint().height();
    int height = content;
    if (m_controller && m_controller->task() == WritingTask::Compose)
        height = std::min(content, std::max(kComposeRequestMinHeight, m_notes->height() * 2 / 5));
    if (m_requestScroll->height() != height)
        m_requestScroll->setFixedHeight(height);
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

    const qsizetype count = input.protectedTerms.size() + input.authorNotes.size();
    // No-break spaces keep the count with the title when the narrow panel wraps it.
    m_header->setText(count ? tr("Writing notes") + QStringLiteral("\u00A0·\u00A0") + QString::number(count)
                            : tr("Writing notes"));
    m_toggle->setText(m_expanded ? tr("Collapse notes") : tr("Show notes"));
    m_listScroll->setVisible(m_expanded);
    const QString text = m_input ? m_input->toPlainText() : QString();
    const bool attention = std::any_of(input.authorNotes.cbegin(), input.authorNotes.cend(),
                               [](const AuthorNote &note) { return note.detached; })
        || std::any_of(input.protectedTerms.cbegin(), input.protectedTerms.cend(),
            [&text](const QString &term) { return !pipeline::termOccursIn(term, text); });
    m_attention->setVisible(!m_expanded && attention);

    m_undoButton->setVisible(m_undo.has_value());
    const bool pending = controller.pendingAuthorInput().has_value();
    const bool offered = !pending && (controller.canRestore() || controller.canRedo());
    m_restore->setVisible(offered);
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
    m_clearAll->setVisible(!input.isEmpty());
    m_clearAll->setEnabled(!composing);

    if (m_linkButton)
        m_linkButton->setEnabled(selection.has_value());
    if (m_doneEditing)
        m_doneEditing->setEnabled(!(m_meaningEditor && m_meaningEditor->composing()));
}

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
    m_meaningEditor.clear();
    m_doneEditing.clear();
    m_linkButton.clear();

    const AuthorInput input = current();
    const QString text = m_input ? m_input->toPlainText() : QString();
    const auto ranges = pipeline::highlightRanges(input, text);
    for (const QString &term : input.protectedTerms)
        layout->addWidget(termRow(term, int(pipeline::rangesOf(ranges, pipeline::termKey(term)).size())));
    for (qsizetype i = 0; i < input.authorNotes.size(); ++i)
        layout->addWidget(noteRow(input.authorNotes.at(i), pipeline::noteKey(input.authorNotes.at(i), i)));
    if (input.protectedTerms.isEmpty() && input.authorNotes.isEmpty() && m_editingKey.isEmpty()) {
        auto *empty = secondaryLabel(list);
        empty->setObjectName(QStringLiteral("notesEmpty"));
        empty->setText(tr("No terms or notes yet"));
        layout->addWidget(empty);
    }
    layout->addStretch();

    // The old list may hold the button whose click led here.
    if (QWidget *old = m_listScroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_listScroll->setWidget(list);
    m_listScroll->verticalScrollBar()->setValue(scroll);
    if (m_meaningEditor && editorFocused) {
        m_meaningEditor->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = m_meaningEditor->textCursor();
        cursor.setPosition(std::min(editorCursor, int(m_meaningEditor->toPlainText().size())));
        m_meaningEditor->setTextCursor(cursor);
    }
}

WritingToolsPanel::RowStart WritingToolsPanel::startRow(const QString &name, const QString &key,
    Glyph glyph, const QString &iconTip, const QString &text, int spacing)
{
    auto *row = new CardFrame;
    row->setObjectName(name);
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
    top->addWidget(label, 1);
    return { row, layout, top, label };
}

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
        missing->setIndent(kIconSize + 6);
        layout->addWidget(missing);
    }
    return row;
}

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
        auto *editor = new PanelTextEdit(row);
        editor->setObjectName(QStringLiteral("meaningEditor"));
        editor->setPlaceholderText(note.isWholeText() ? tr("Add context for this text")
                                                      : tr("Explain what you mean"));
        editor->setPlainText(note.meaning);
        editor->moveCursor(QTextCursor::End);
        fitLines(editor, kMeaningMinLines, kMeaningMaxLines);
        editor->installEventFilter(this);
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, key] {
            fitLines(editor, kMeaningMinLines, kMeaningMaxLines);
            change(pipeline::withMeaning(current(), key, editor->toPlainText()));
        });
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
        m_meaningEditor = editor;
        m_doneEditing = done;
    } else {
        auto *meaning = new QLabel(row);
        meaning->setObjectName(QStringLiteral("meaningLabel"));
        rowText(meaning);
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
        link->setEnabled(inputSelection().has_value());
        connect(link, &QPushButton::clicked, this, &WritingToolsPanel::linkToSelection);
        buttons->addWidget(link, 0, Qt::AlignRight);
        buttons->addWidget(cancel, 0, Qt::AlignRight);
        layout->addLayout(buttons);
        m_linkButton = link;
    }
    return row;
}

void WritingToolsPanel::revealSelectedRow()
{
    if (!m_listScroll->widget())
        return;
    const auto rows = m_listScroll->widget()->findChildren<CardFrame *>();
    for (CardFrame *row : rows)
        if (row->property(kKeyProperty).toString() == m_selectedKey)
            m_listScroll->ensureWidgetVisible(row);
}

bool WritingToolsPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == m_notes) {
        QMetaObject::invokeMethod(this, &WritingToolsPanel::refreshRequestSection, Qt::QueuedConnection);
        return false;
    }
    if (type == QEvent::PaletteChange && watched == m_notes && !m_themeRefreshQueued) {
        // Some icons are pixmaps in the theme's colours; a new theme arrives as a new palette.
        m_themeRefreshQueued = true;
        QMetaObject::invokeMethod(this, &WritingToolsPanel::redrawIcons, Qt::QueuedConnection);
        return false;
    }
    if (type == QEvent::LanguageChange && (watched == m_notes || watched == m_toolbar)) {
        if (watched == m_notes)
            retranslate();
        return false;
    }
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
    const auto mods = key->modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (watched == m_meaningEditor && mods == Qt::ControlModifier
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        event->accept();
        if (type == QEvent::KeyPress)
            finishEditing();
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
