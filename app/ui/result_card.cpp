#include "ui/result_card.h"

#include "engines/lane_status.h"

#include "pipeline/workspace_controller.h"
#include "ui/card_frame.h"
#include "ui/page_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace velkarion::ui {

using pipeline::LaneResult;

namespace {
constexpr qreal kCardPointSize = 16;
}

ResultCard::ResultCard(QString laneId, QWidget *parent)
    : QWidget(parent)
    , laneId(std::move(laneId))
    , frame(new CardFrame(this))
    , notice(new QLabel(frame))
    , missing(new QLabel(frame))
    , strip(new QLabel(frame))
    , text(new QPlainTextEdit(frame))
    , progress(new QProgressBar(this))
    , footer(new QLabel(this))
    , up(page::iconButton(Glyph::ThumbUp, this))
    , down(page::iconButton(Glyph::ThumbDown, this))
{
    setRole(notice, role::kError);
    setRole(missing, role::kSecondary);
    setRole(strip, role::kErrorStrip);
    setRole(footer, role::kSecondary);
    for (QLabel *label : { notice, missing, strip })
        label->setWordWrap(true);
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setObjectName(QStringLiteral("cardText"));
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: transparent; border: none; padding: 0px; }"));
    page::scaleFont(text, kCardPointSize);
    text->setTabChangesFocus(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    text->installEventFilter(this);
    connect(text, &QPlainTextEdit::textChanged, this, &ResultCard::fitText);
    m_flush.setSingleShot(true);
    connect(&m_flush, &QTimer::timeout, this, &ResultCard::flushStream);
    fitText();
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    for (QToolButton *thumb : { up, down }) {
        thumb->setCheckable(true);
        thumb->setIconSize(QSize(16, 16));
    }
    up->setObjectName(QStringLiteral("thumbUp"));
    down->setObjectName(QStringLiteral("thumbDown"));

    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0); // the frame has its padding
    inner->setSpacing(8);
    inner->addWidget(notice);
    inner->addWidget(missing);
    inner->addWidget(strip);
    inner->addWidget(text, 1);

    auto *under = new QHBoxLayout;
    under->setContentsMargins(0, 0, 0, 0);
    under->setSpacing(2);
    under->addWidget(footer);
    under->addStretch();
    under->addWidget(up);
    under->addWidget(down);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    outer->addWidget(frame, 1);
    outer->addWidget(progress);
    outer->addLayout(under);
}

void ResultCard::retranslate()
{
    up->setToolTip(tr("Good result"));
    down->setToolTip(tr("Poor result"));
    up->setAccessibleName(tr("Good result"));
    down->setAccessibleName(tr("Poor result"));
    text->setAccessibleName(m_laneName);
}

void ResultCard::setLaneName(const QString &name, bool shown)
{
    m_laneName = name;
    m_nameShown = shown;
    text->setAccessibleName(name);
}

bool ResultCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == text && event->type() == QEvent::Resize)
        fitText();
    return QWidget::eventFilter(watched, event);
}

void ResultCard::fitText()
{
    // Every block laid out at the field's width; the field's frame and margins around them.
    QTextDocument *document = text->document();
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    qreal lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += layout->blockBoundingRect(block).height();
    const int frame = text->frameWidth() * 2 + text->contentsMargins().top()
        + text->contentsMargins().bottom();
    const int height = int(std::ceil(lines + 2 * document->documentMargin())) + frame;
    const int least = text->fontMetrics().lineSpacing() + 8;
    if (text->height() != std::max(height, least))
        text->setFixedHeight(std::max(height, least));
}

void ResultCard::appendToField(const QString &more)
{
    QTextDocument *document = text->document();
    showing = true;
    // Undo would keep a second copy of everything streamed; streaming starts it afresh anyway.
    document->setUndoRedoEnabled(false);
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(more);
    document->setUndoRedoEnabled(true);
    showing = false;
}

void ResultCard::flushStream()
{
    if (m_pending.isEmpty())
        return;
    QElapsedTimer spent;
    spent.start();
    appendToField(m_pending);
    m_pending.clear();
    // A long last line is laid out whole at each showing; spacing the showings by the time one
    // took keeps the window free for input however long the text gets.
    m_flushInterval = int(std::max<qint64>(streamRefresh.count(), 2 * spent.elapsed()));
}

void ResultCard::display(const LaneResult &lane, bool usable, bool same)
{
    const auto &result = lane.result;
    const bool failed = lane.done && result.error.has_value();
    const bool refused = lane.done && !failed && result.refused;
    if (failed)
        notice->setText(QStringLiteral("⚠ ") + engines::failureMessage(result));
    else if (refused)
        notice->setText(engines::failureMessage(result));
    notice->setVisible(failed || refused);
    const bool body = !failed && !refused;
    // This runs for every streamed piece: texts are made only when they show, and the read-only
    // switch (which sends an event each time) only when it changes.
    const bool termsMissing = body && !result.missingTerms.isEmpty();
    if (termsMissing)
        missing->setText(tr("Terms not preserved exactly in the result: ")
            + result.missingTerms.join(QStringLiteral(", ")));
    missing->setVisible(termsMissing);
    const bool cutOff = body && result.truncated;
    if (cutOff)
        strip->setText(tr("Output was cut off; review before use"));
    strip->setVisible(cutOff);
    text->setVisible(body);
    // A streaming lane's text only grows: the new end is appended, and pieces that arrive close
    // together are shown together, so the cost follows what arrived, not how often.
    const QString &shown = lane.shownText;
    const bool grew = !lane.done && m_received >= 0 && shown.size() >= m_received
        && (m_received == 0 || shown.at(m_received - 1) == m_lastReceived);
    if (grew) {
        if (shown.size() > m_received) {
            m_pending += QStringView(shown).mid(m_received);
            m_received = shown.size();
            m_lastReceived = shown.back();
            if (!m_flush.isActive())
                m_flush.start(m_flushInterval);
        }
    } else {
        m_flush.stop();
        m_pending.clear();
        const QString current = text->toPlainText();
        if (current != shown) {
            // The end of a stream usually only adds to what is shown; replacing the whole text
            // would lay out everything again.
            if (m_received >= 0 && !current.isEmpty() && shown.startsWith(current)) {
                appendToField(shown.mid(current.size()));
            } else {
                showing = true;
                text->setPlainText(shown);
                showing = false;
            }
        }
        m_received = lane.done ? -1 : shown.size();
        if (!shown.isEmpty())
            m_lastReceived = shown.back();
    }
    if (text->isReadOnly() == usable)
        text->setReadOnly(!usable);
    progress->setVisible(!lane.done);
    up->setEnabled(usable && !same);
    down->setEnabled(usable && !same);
    up->setChecked(lane.rating == QLatin1String(pipeline::kRatingUp));
    down->setChecked(lane.rating == QLatin1String(pipeline::kRatingDown));
    if (lane.done) {
        QString line = QLocale().toString(result.totalMs / 1000.0, 'f', 1) + QLatin1Char('s');
        if (m_nameShown && !m_laneName.isEmpty())
            line = m_laneName + QStringLiteral(" · ") + line;
        if (same)
            line += tr(" · same");
        footer->setText(line);
        footer->setToolTip(same ? tr("Every model wrote the same text, so there is nothing to rate")
                                : QString());
    }
    footer->setVisible(lane.done);
}

} // namespace velkarion::ui
