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
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velkarion::ui {

using pipeline::LaneResult;

namespace {
constexpr qreal kCardPointSize = 16;

// A block separator in the field stands for a line break of the text unless its character format
// says otherwise: "" for a block that only continues a long line, or the break's own characters
// ("\r\n", "\r", U+2029, U+FDD0, U+FDD1), which the document would otherwise turn into "\n".
// Undo restores the format with the separator, and a break the user types gets a plain one.
constexpr int kBreakText = QTextFormat::UserProperty + 1;

bool isBlockBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0)
        || c == QChar(0xFDD1);
}

QTextCharFormat breakFormat(QStringView text)
{
    QTextCharFormat format;
    if (text != u"\n")
        format.setProperty(kBreakText, text.toString());
    return format;
}

// What the separator before `block` stands for.
QString breakBefore(const QTextBlock &block)
{
    const QVariant text = block.charFormat().property(kBreakText);
    return text.isValid() ? text.toString() : QStringLiteral("\n");
}

// The text that the document's positions [from, to) stand for.
QString textBetween(const QTextDocument *document, int from, int to)
{
    QString text;
    text.reserve(to - from);
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from)
            text += breakBefore(block);
        const int start = std::max(from, block.position()) - block.position();
        const int end = std::min(to, block.position() + block.length() - 1) - block.position();
        if (end > start)
            text += QStringView(block.text()).mid(start, end - start);
    }
    return text;
}

// The length of the text the document's blocks stand for.
qsizetype textLength(const QTextDocument *document)
{
    qsizetype length = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            length += breakBefore(block).size();
        length += block.length() - 1;
    }
    return length;
}

// How long a start the text the document stands for, followed by `more`, shares with `text`;
// compared a block at a time, without a copy of the whole text.
qsizetype sharedStart(const QTextDocument *document, QStringView more, QStringView text)
{
    qsizetype at = 0;
    const auto match = [&](QStringView part) {
        const QStringView against = text.mid(at, std::min(part.size(), text.size() - at));
        const qsizetype same
            = std::mismatch(part.begin(), part.end(), against.begin(), against.end()).first
            - part.begin();
        at += same;
        return same == part.size();
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if ((block != document->begin() && !match(breakBefore(block))) || !match(block.text()))
            return at;
    }
    match(more);
    return at;
}

// Removes the field's text from text position `at` on, where the text is `length` long; returns
// where it now ends: `at`, or before a line break that `at` falls inside. The walk starts at the
// end, as what goes is usually short (the spaces a finished answer loses).
qsizetype removeTextFrom(QTextDocument *document, qsizetype length, qsizetype at)
{
    QTextCursor cursor(document);
    qsizetype blockEnd = length;
    for (QTextBlock block = document->lastBlock(); block.isValid(); block = block.previous()) {
        const qsizetype blockStart = blockEnd - (block.length() - 1);
        qsizetype from = -1;
        if (at >= blockStart) {
            from = block.position() + (at - blockStart);
        } else if (block.position() > 0) {
            blockEnd = blockStart - breakBefore(block).size();
            if (at >= blockEnd) {
                from = block.position() - 1;
                at = blockEnd;
            }
        }
        if (from >= 0) {
            cursor.setPosition(int(from));
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            return at;
        }
    }
    return 0;
}

// Where a line of `line.size()` code units is best cut, at or before `limit` and before its end:
// where it could wrap, else between two characters as the reader sees them (Korean, Chinese or
// Japanese without spaces have wrap points between characters; a surrogate pair or a letter with
// its marks stays whole), else between two code points.
qsizetype softBreakIn(QStringView line, qsizetype limit)
{
    limit = std::min(limit, line.size() - 1);
    const qsizetype least = limit / 2;
    // A few characters past the limit decide whether it is a wrap point.
    const QStringView near = line.left(std::min(line.size(), limit + 16));
    for (const auto type : { QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme }) {
        QTextBoundaryFinder finder(type, near);
        finder.setPosition(limit + 1);
        const qsizetype at = finder.toPreviousBoundary();
        if (at >= least && at > 0)
            return at;
    }
    return line.at(limit - 1).isHighSurrogate() && line.at(limit).isLowSurrogate() ? limit - 1
                                                                                  : limit;
}

// The field's layout, which lays out only so much text in one go where the card asks it to: the
// field is as tall as its text, so its painting (from the top down to its bottom, not to the end
// of what is in view) would otherwise lay out all of a long text at once. Past that much, a
// block's height is guessed from its length until a later turn lays it out.
class PartLayout final : public QPlainTextDocumentLayout
{
public:
    PartLayout(QTextDocument *document, const QWidget *view)
        : QPlainTextDocumentLayout(document)
        , m_view(view)
    {
    }

    // Bounds the layout done while it lives; within another bound, that one holds.
    class Bound
    {
    public:
        Bound(const QTextDocument *document, qsizetype length)
            : m_layout(static_cast<const PartLayout *>(document->documentLayout()))
            , m_inner(m_layout->m_left >= 0)
        {
            if (m_inner)
                return;
            m_layout->m_left = length;
            m_layout->m_guessed = false;
        }
        ~Bound()
        {
            if (!m_inner)
                m_layout->m_left = -1;
        }
        Bound(const Bound &) = delete;
        Bound &operator=(const Bound &) = delete;
        // Whether some blocks were left for later.
        bool guessed() const { return m_layout->m_guessed; }

    private:
        const PartLayout *m_layout;
        bool m_inner;
    };

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        if (m_left >= 0 && block.isValid() && block.isVisible()
            && block.layout()->lineCount() == 0) {
            if (m_left == 0) {
                m_guessed = true;
                return guess(block);
            }
            m_left = std::max<qsizetype>(0, m_left - block.length());
        }
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

private:
    QRectF guess(const QTextBlock &block) const
    {
        const QFontMetricsF metrics(document()->defaultFont());
        const qreal width = std::max<qreal>(
            m_view->width() - 2 * document()->documentMargin(), metrics.averageCharWidth());
        const qreal lines
            = std::max<qreal>(1, std::ceil(metrics.averageCharWidth() * block.length() / width));
        return QRectF(0, 0, width, lines * metrics.height());
    }

    const QWidget *m_view; // the field's viewport, which outlives the layout
    mutable qsizetype m_left = -1; // what may still be laid out; -1: no bound
    mutable bool m_guessed = false;
};

// The card's text field: copying a selection, dragging it or typing a line break keeps the text
// exact however it is cut into blocks.
class CardTextEdit final : public QPlainTextEdit
{
public:
    CardTextEdit(QWidget *parent, std::function<void()> guessed)
        : QPlainTextEdit(parent)
        , m_guessed(std::move(guessed))
    {
        auto *document = new QTextDocument(this);
        document->setDocumentLayout(new PartLayout(document, viewport()));
        setDocument(document);
    }

protected:
    // Painting goes down to the field's bottom, not to the end of what is in view; a new size
    // walks all blocks up from the last one.
    void paintEvent(QPaintEvent *event) override
    {
        const PartLayout::Bound bound(document(), ResultCard::kTurnLength);
        QPlainTextEdit::paintEvent(event);
        if (bound.guessed())
            m_guessed();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        const PartLayout::Bound bound(document(), ResultCard::kTurnLength);
        QPlainTextEdit::resizeEvent(event);
        if (bound.guessed())
            m_guessed();
    }

    QMimeData *createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        auto *data = new QMimeData;
        data->setText(textBetween(document(), cursor.selectionStart(), cursor.selectionEnd()));
        return data;
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        if (isReadOnly() || !source->hasText())
            return;
        QTextCursor cursor = textCursor();
        cursor.insertText(source->text(), QTextCharFormat());
        setTextCursor(cursor);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (!isReadOnly() && editAcrossCut(event)) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_guessed;

    // A typed line break is a plain one (and never U+2028, which the text would keep); Backspace
    // and Delete next to a cut act on the character beyond it, as if there were no cut.
    bool editAcrossCut(QKeyEvent *event)
    {
        QTextCursor cursor = textCursor();
        if (event == QKeySequence::InsertParagraphSeparator
            || event == QKeySequence::InsertLineSeparator) {
            cursor.insertBlock(cursor.blockFormat(), QTextCharFormat());
            setTextCursor(cursor);
            return true;
        }
        if (cursor.hasSelection() || (event->modifiers() & ~Qt::ShiftModifier) != 0)
            return false;
        const QTextBlock block = cursor.block();
        if (event->key() == Qt::Key_Backspace && cursor.atBlockStart() && block.position() > 0
            && breakBefore(block).isEmpty()) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
            return true;
        }
        const QTextBlock next = block.next();
        if (event->key() == Qt::Key_Delete && cursor.atBlockEnd() && next.isValid()
            && breakBefore(next).isEmpty()) {
            cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
            return true;
        }
        return false;
    }
};
} // namespace

ResultCard::ResultCard(QString laneId, QWidget *parent)
    : QWidget(parent)
    , laneId(std::move(laneId))
    , frame(new CardFrame(this))
    , notice(new QLabel(frame))
    , missing(new QLabel(frame))
    , strip(new QLabel(frame))
    , text(new CardTextEdit(frame, [this] { m_fit.start(0); }))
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
    setRole(text, role::kCardText);
    page::scaleFont(text, kCardPointSize);
    text->setTabChangesFocus(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    text->installEventFilter(this);
    connect(text, &QPlainTextEdit::textChanged, this, &ResultCard::fitText);
    m_flush.setSingleShot(true);
    connect(&m_flush, &QTimer::timeout, this, &ResultCard::flushStream);
    m_fit.setSingleShot(true);
    connect(&m_fit, &QTimer::timeout, this, &ResultCard::fitText);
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
    if (watched == text && event->type() == QEvent::Resize) {
        fitText();
        // The field lays its text out anew at another width after this; fit again then.
        if (static_cast<QResizeEvent *>(event)->oldSize().width() != text->width())
            m_fit.start(0);
    }
    return QWidget::eventFilter(watched, event);
}

QString ResultCard::shownText() const
{
    const QTextDocument *document = text->document();
    return textBetween(document, 0, document->characterCount() - 1);
}

bool ResultCard::settling() const { return !pending().isEmpty() || m_fit.isActive(); }

void ResultCard::fitText()
{
    // Every block laid out at the field's width; the field's frame and margins around them. A
    // long text is laid out a part per turn, its height meanwhile partly guessed; the part just
    // laid out may be in view.
    if (m_settingHeight) {
        // Called again by the new height: the rest waits for the next turn, or nesting would lay
        // out all of a long text in this one.
        m_fit.start(0);
        return;
    }
    m_fit.stop();
    QTextDocument *document = text->document();
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    qreal lines = 0;
    bool more = false;
    {
        const PartLayout::Bound bound(document, kTurnLength);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            lines += layout->blockBoundingRect(block).height();
        more = bound.guessed();
    }
    if (more || m_fitting)
        text->viewport()->update();
    m_fitting = more;
    if (more)
        m_fit.start(0);
    const int frame = text->frameWidth() * 2 + text->contentsMargins().top()
        + text->contentsMargins().bottom();
    const int height = int(std::ceil(lines + 2 * document->documentMargin())) + frame;
    const int least = text->fontMetrics().lineSpacing() + 8;
    if (text->height() != std::max(height, least)) {
        const QScopedValueRollback<bool> setting(m_settingHeight, true);
        text->setFixedHeight(std::max(height, least));
    }
}

void ResultCard::appendLinePart(QStringView part)
{
    // Appended to the last block while it stays within the bound; past it, the block is cut
    // where the line could wrap, and the rest continues in a new block.
    QTextDocument *document = text->document();
    QTextCursor end(document);
    end.setPosition(document->characterCount() - 1);
    while (!part.isEmpty()) {
        const QTextBlock last = document->lastBlock();
        const qsizetype have = last.length() - 1;
        if (have + part.size() <= kDisplayLineLength) {
            end.insertText(part.toString(), QTextCharFormat());
            return;
        }
        QString line = last.text();
        line += part.left(kDisplayLineLength - have + 16);
        const qsizetype at = softBreakIn(line, kDisplayLineLength);
        if (at > have) {
            end.insertText(part.left(at - have).toString(), QTextCharFormat());
            part = part.mid(at - have);
            end.insertBlock(end.blockFormat(), breakFormat(u""));
        } else {
            QTextCursor cut(document);
            cut.setPosition(last.position() + int(at));
            cut.insertBlock(cut.blockFormat(), breakFormat(u""));
            end.setPosition(document->characterCount() - 1);
        }
    }
}

void ResultCard::appendToField(QStringView more)
{
    QTextDocument *document = text->document();
    showing = true;
    // Undo would keep a second copy of everything streamed; streaming starts it afresh anyway.
    document->setUndoRedoEnabled(false);
    // One change for the document: the new blocks are laid out once, by fitText. (Within it,
    // moving a cursor does not lay out the block it leaves.)
    QTextCursor end(document);
    end.beginEditBlock();
    end.setPosition(document->characterCount() - 1);
    qsizetype from = 0;
    // "\r\n" split between two showings is still one break.
    const QTextBlock last = document->lastBlock();
    if (more.startsWith(u'\n') && last.length() == 1 && last.position() > 0
        && breakBefore(last) == u"\r") {
        end.setBlockCharFormat(breakFormat(u"\r\n"));
        from = 1;
    }
    for (qsizetype i = from; i < more.size(); ++i) {
        if (!isBlockBreak(more.at(i)))
            continue;
        appendLinePart(more.mid(from, i - from));
        const qsizetype width = more.mid(i, 2) == u"\r\n" ? 2 : 1;
        end.setPosition(document->characterCount() - 1);
        end.insertBlock(end.blockFormat(), breakFormat(more.mid(i, width)));
        i += width - 1;
        from = i + 1;
    }
    appendLinePart(more.mid(from));
    {
        // The field walks all blocks when their number changes.
        const PartLayout::Bound bound(document, kTurnLength);
        end.endEditBlock();
        if (bound.guessed())
            m_fit.start(0);
    }
    document->setUndoRedoEnabled(true);
    showing = false;
}

void ResultCard::flushStream()
{
    const QStringView waiting = pending();
    if (waiting.isEmpty())
        return;
    QElapsedTimer spent;
    spent.start();
    // A part of bounded length, not ending inside a surrogate pair or a "\r\n".
    qsizetype length = std::min(waiting.size(), kTurnLength);
    if (length < waiting.size()
        && (waiting.at(length - 1).isHighSurrogate() || waiting.at(length - 1) == u'\r'))
        --length;
    appendToField(waiting.left(length));
    m_pendingFrom += length;
    if (m_pendingFrom == m_pending.size()) {
        m_pending.clear();
        m_pendingFrom = 0;
    } else {
        m_flush.start(0);
    }
    updateReadOnly();
    // Showings are spaced by the time one took, which keeps the window free for input however
    // fast the text comes.
    m_flushInterval = int(std::max<qint64>(streamRefresh.count(), 2 * spent.elapsed()));
}

void ResultCard::takeGrowth(const QString &shown)
{
    if (shown.size() == m_received)
        return;
    addPending(QStringView(shown).mid(m_received));
    m_received = shown.size();
    m_lastReceived = shown.back();
    if (!m_flush.isActive())
        m_flush.start(m_flushInterval);
}

void ResultCard::addPending(QStringView more)
{
    // What was taken goes when it is at least half: appending stays linear overall.
    if (m_pendingFrom > 0 && m_pendingFrom >= m_pending.size() / 2) {
        m_pending.remove(0, m_pendingFrom);
        m_pendingFrom = 0;
    }
    m_pending += more;
}

void ResultCard::updateReadOnly()
{
    // Not editable while part of the text is still to come into the field: an edit would be
    // read back without it.
    const bool readOnly = !m_editable || !pending().isEmpty();
    if (text->isReadOnly() != readOnly)
        text->setReadOnly(readOnly);
}

void ResultCard::display(const LaneResult &lane, bool usable, bool same)
{
    const auto &result = lane.result;
    // This runs for every streamed piece. A piece that only adds to the text leaves the rest of
    // the card as the last showing left it.
    const Showing now { lane.done, usable, same, lane.rating, !result.missingTerms.isEmpty(),
        result.truncated };
    const bool grew = !lane.done && m_received >= 0 && lane.shownText.size() >= m_received
        && (m_received == 0 || lane.shownText.at(m_received - 1) == m_lastReceived);
    if (grew && now == m_showing) {
        takeGrowth(lane.shownText);
        return;
    }
    m_showing = now;
    const bool failed = lane.done && result.error.has_value();
    const bool refused = lane.done && !failed && result.refused;
    if (failed)
        notice->setText(QStringLiteral("⚠ ") + engines::failureMessage(result));
    else if (refused)
        notice->setText(engines::failureMessage(result));
    notice->setVisible(failed || refused);
    const bool body = !failed && !refused;
    // Texts are made only when they show, and the read-only switch (which sends an event each
    // time) only when it changes.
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
    if (grew) {
        takeGrowth(shown);
    } else {
        // What the field and the text waiting for it already hold of the new text, found
        // without copying the field's text: a finished answer can be megabytes long.
        QTextDocument *document = text->document();
        const qsizetype inField = textLength(document);
        const QStringView waiting = pending();
        const qsizetype shared = sharedStart(document, waiting, shown);
        if (shared != inField + waiting.size() || shared != shown.size()) {
            // The end of a stream changes little of what is shown: it adds to it, or drops the
            // spaces at its end. Replacing the whole text would lay out everything again.
            if (m_received >= 0 && shared > 0) {
                qsizetype kept = inField;
                if (shared < inField) {
                    showing = true;
                    document->setUndoRedoEnabled(false);
                    kept = removeTextFrom(document, inField, shared);
                    document->setUndoRedoEnabled(true);
                    showing = false;
                }
                m_pending = shown.mid(kept);
                m_pendingFrom = 0;
            } else {
                m_pending = shown;
                m_pendingFrom = 0;
                showing = true;
                text->clear();
                showing = false;
            }
        }
        m_received = lane.done ? -1 : shown.size();
        if (!shown.isEmpty())
            m_lastReceived = shown.back();
        m_flush.stop();
        flushStream();
    }
    m_editable = usable;
    updateReadOnly();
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
