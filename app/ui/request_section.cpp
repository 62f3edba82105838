/*
 * Builds the request widgets once and keeps them in step with the panel's state, in both
 * directions. Typing copies the current input, replaces its request text and hands it to change();
 * refreshRequestSection() goes the other way, writing the controller's mode and the stored request
 * into the widgets. m_updatingRequest marks that second direction, so a refresh isn't taken for
 * typing. Both paths end by fitting the scroll area's height to its content. buildRequestSection()
 * has to run before a refresh, which uses the widgets unchecked.
 */
#include "ui/writing_tools_panel.h"

#include "pipeline/workspace_controller.h"
#include "ui/composing_text_edit.h"
#include "ui/writing_tools_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

// The editing request section at the top of the notes panel: in compose, the draft being revised
// and the reply intent or the change asked for.
namespace velkarion::ui {

using pipeline::AuthorInput;
using pipeline::WritingTask;
using namespace tools;

QWidget *WritingToolsPanel::buildRequestSection()
{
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

    m_request = new ComposingTextEdit(section);
    m_request->setMaxLength(kMaxFieldLength);
    m_request->setObjectName(QStringLiteral("editingRequestField"));
    m_request->onComposition = [this](bool composing) {
        // A composition beginning already counts as a change: the tools open and hold requests.
        if (composing && m_controller && !m_updatingRequest) {
            // Passed on even if the text still equals the stored request, unlike in the
            // textChanged handler below, which skips equal text.
            AuthorInput next = current();
            next.editingRequest = m_request->toPlainText();
            change(next);
        } else if (!composing) {
            restartApplyTimer();
        }
    };
    connect(m_request, &QPlainTextEdit::textChanged, this, [this] {
        // The field is sized before the section, whose height depends on it. Both run ahead of the
        // guard, so text set by a refresh is fitted too.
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
    // Clearing emits textChanged, so the handler above stores the empty request.
    connect(m_clearRequest, &QPushButton::clicked, this, [this] { m_request->clear(); });
    sectionLayout->addWidget(m_clearRequest, 0, Qt::AlignRight);

    m_requestScroll = new QScrollArea(m_notes);
    m_requestScroll->setObjectName(QStringLiteral("requestScroll"));
    m_requestScroll->setWidgetResizable(true);
    m_requestScroll->setFocusPolicy(Qt::NoFocus); // its fields take the focus
    m_requestScroll->setFrameShape(QFrame::NoFrame);
    m_requestScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the section, which had no parent until here.
    m_requestScroll->setWidget(section);
    return m_requestScroll;

}

void WritingToolsPanel::refreshRequestSection()
{
    // Needs a controller: it is dereferenced without a check, unlike in the handlers above.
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
    // Read back from the heading, so it has to follow the branches that choose its text.
    m_request->setAccessibleName(m_requestHeading->text());
    m_requestOptional->setVisible(!compose);
    // Also guards the source->text reads below, as the source may be empty.
    const bool revising = compose && source.has_value();
    m_draft->setVisible(revising);
    m_startAgain->setVisible(revising);
    if (revising) {
        // The lower bound keeps a usable width for eliding while the notes panel is very narrow or
        // not laid out yet.
        const int width = std::max(m_notes->width() - 2 * kPadding, 120);
        m_draft->setText(elidedLines(source->text, m_draft->font(), width, kDraftMaxLines));
        m_draft->setToolTip(source->text);
    }
    const QString request = current().editingRequest;
    // Replacing the text would break off a running composition and lose the cursor and undo
    // history, so it happens only when the stored request really differs. After ordinary typing
    // the two are equal and the field is left alone.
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
    // The field can report changes before the scroll area exists.
    if (!m_requestScroll)
        return;
    QLayout *layout = m_requestScroll->widget()->layout();
    // Texts and visibility may have just changed; without this the sizes read below could be
    // stale.
    layout->activate();
    const int width = std::max(m_requestScroll->viewport()->width(), 1);
    // Wrapped labels get taller as the width shrinks, so the height is asked for at the viewport's
    // actual width.
    const int content = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                    : layout->totalSizeHint().height();
    int height = content;
    // In compose, content beyond the cap scrolls. With notes 500 high the share is 500 * 2 / 5 =
    // 200: content of 320 is cut to 200, or to the minimum if that is larger, while content of 90
    // stays at 90. In other tasks the section takes its full height.
    if (m_controller && m_controller->task() == WritingTask::Compose)
        height = std::min(content, std::max(kComposeRequestMinHeight, m_notes->height() * 2 / 5));
    if (m_requestScroll->height() != height)
        m_requestScroll->setFixedHeight(height);
}

} // namespace velkarion::ui
