/*
 * Shows a note field and a checkbox, side by side when the box is wide enough and stacked
 * otherwise. User edits and clicks leave as signals, while text written through setNote() does
 * not. The constructor creates the widgets before arrange() lays them out, and later resizes may
 * swap the layout.
 */
#include "ui/evaluation_box.h"

#include "ui/page_widgets.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace velkarion::ui {

namespace {
constexpr qreal kNotePointSize = 12;
constexpr int kNoteFieldHeight = 56;
} // namespace

EvaluationBox::EvaluationBox(qreal textScale, QWidget *parent)
    : QFrame(parent)
    , m_textScale(textScale)
{
    setObjectName(QStringLiteral("evaluationBox"));
    setRole(this, role::kBox);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("evaluationNote"));
    page::scaleFont(m_note, kNotePointSize);
    m_note->setFixedHeight(kNoteFieldHeight);
    m_note->setTabChangesFocus(true);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating)
            Q_EMIT noteEdited(m_note->toPlainText());
    });
    m_toggleBox = new QWidget(this);
    auto *toggle = new QHBoxLayout(m_toggleBox);
    toggle->setContentsMargins(0, 0, 0, 0);
    toggle->setSpacing(6);
    m_doNotLog = new QCheckBox(m_toggleBox);
    m_doNotLog->setObjectName(QStringLiteral("doNotLog"));
    // Uses clicked, which setChecked() does not emit, so only the user's own action is passed on.
    connect(m_doNotLog, &QCheckBox::clicked, this, &EvaluationBox::doNotLogClicked);
    m_hint = new QLabel(QStringLiteral(" ⇧Ctrl+X"), m_toggleBox);
    setRole(m_hint, role::kSecondary);
    toggle->addWidget(m_doNotLog);
    toggle->addWidget(m_hint);
    toggle->addStretch();
    arrange();
    retranslate();
}

// Leaves equal text alone, because setPlainText() would reset the cursor and the undo history.
// m_updating keeps the resulting textChanged from going out as noteEdited.
void EvaluationBox::setNote(const QString &text)
{
    if (m_note->toPlainText() == text)
        return;
    m_updating = true;
    m_note->setPlainText(text);
    m_updating = false;
}

void EvaluationBox::arrange()
{
    const bool sideBySide = width() >= kSideBySideWidth * m_textScale;
    if (m_layout && sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    // A widget holds one layout at a time, so the old one goes first. Its widgets survive as
    // children of this frame, and on the first call the pointer is null.
    delete m_layout;
    if (sideBySide) {
        auto *layout = new QHBoxLayout(this);
        // Stretch factors are integers, so the shares become percentages: a toggle share of 0.3
        // would give 70 and 30.
        layout->addWidget(m_note, qRound((1 - kToggleShare) * 100));
        layout->addWidget(m_toggleBox, qRound(kToggleShare * 100));
        m_layout = layout;
    } else {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_note);
        layout->addWidget(m_toggleBox);
        m_layout = layout;
    }
    m_layout->setContentsMargins(12, 10, 12, 10);
    m_layout->setSpacing(10);
}

void EvaluationBox::retranslate()
{
    m_note->setPlaceholderText(tr("Evaluation note") + QStringLiteral(" ⇧Ctrl+N"));
    m_note->setAccessibleName(tr("Evaluation note"));
    m_doNotLog->setText(tr("Don't log"));
    m_toggleBox->setToolTip(tr("Do not save this request to the usage log"));
}

void EvaluationBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void EvaluationBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    arrange();
}

} // namespace velkarion::ui
