#include "ui/result_card.h"

#include "pipeline/workspace_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace velkarion;
using velkarion::ui::ResultCard;

TEST(ResultCardStream, PiecesAreAppendedAndTheFinalTextReplacesThem)
{
    ResultCard::streamRefresh = std::chrono::milliseconds(0);
    ResultCard card(QStringLiteral("a"), nullptr);
    card.resize(600, 300);
    card.show();
    pipeline::LaneResult lane;
    lane.laneId = QStringLiteral("a");
    const QStringList pieces { QStringLiteral("<think>"), QStringLiteral("Hello "),
        QStringLiteral("wörld"), QString::fromUtf8("\xF0\x9F\x98"), QStringLiteral("\nsecond line"),
        QStringLiteral(" and more") };
    for (const QString &piece : pieces) {
        lane.shownText += piece;
        card.display(lane, false, false);
        // Pieces that arrive together are shown together, later.
        EXPECT_TRUE(lane.shownText.startsWith(card.text->toPlainText()));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.text->toPlainText() == lane.shownText; }));
    EXPECT_FALSE(card.text->document()->isUndoAvailable());

    // The same lane started again: its text no longer continues what was shown.
    lane.shownText = QStringLiteral("Again");
    card.display(lane, false, false);
    EXPECT_EQ(card.text->toPlainText(), QStringLiteral("Again"));

    lane.shownText += QStringLiteral(" pending");
    card.display(lane, false, false);
    lane.done = true;
    lane.shownText = QStringLiteral("Hello world");
    card.display(lane, true, false);
    EXPECT_EQ(card.text->toPlainText(), QStringLiteral("Hello world"));
    QTest::qWait(0);
    EXPECT_EQ(card.text->toPlainText(), QStringLiteral("Hello world"));

    // A final text that only adds to what is shown is appended, not laid out anew.
    lane.done = false;
    lane.shownText = QStringLiteral("Long");
    card.display(lane, false, false);
    lane.shownText += QStringLiteral(" answer");
    card.display(lane, false, false);
    QSignalSpy changes(card.text->document(), &QTextDocument::contentsChange);
    lane.done = true;
    lane.shownText += QStringLiteral(", done.");
    card.display(lane, true, false);
    EXPECT_EQ(card.text->toPlainText(), QStringLiteral("Long answer, done."));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0), (QVariantList { 4, 0, 14 }));
    EXPECT_FALSE(card.text->document()->isUndoAvailable());
}

namespace {

// A line far longer than a display block: words, Korean and Chinese without spaces, emoji (surrogate
// pairs), letters with combining marks and no-break spaces; then the breaks the document would
// otherwise rewrite.
QString longAnswer()
{
    const QString unit = QString::fromUtf8("Plain words go on, "
                                           "한국어는띄어쓰기없이도길게이어지는문장입니다"
                                           "中文没有空格也能一直写下去"
                                           "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                                           "e\xCC\x81\xCC\x81 caf\xC3\xA9\xC2\xA0!\xE2\x80\xAF?");
    QString line;
    while (line.size() < 2 * ResultCard::kTurnLength)
        line += unit;
    return line + QStringLiteral("\r\nCRLF\rCR") + QChar(QChar::ParagraphSeparator)
        + QStringLiteral("PS") + QChar(QChar::LineSeparator) + QStringLiteral("LS\n") + line;
}

// Where the field's text is cut into blocks that are not line breaks of the answer.
QList<qsizetype> softBreaks(const QTextDocument *document, const QString &answer)
{
    QList<qsizetype> at;
    qsizetype offset = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin()) {
            if (answer.mid(offset, 2) == u"\r\n")
                offset += 2;
            else if (offset < answer.size()
                     && QStringView(u"\n\r\u2029").contains(answer.at(offset)))
                ++offset;
            else
                at << offset;
        }
        offset += block.length() - 1;
    }
    return at;
}

// Where two long texts first differ, with a little of each around it: failures stay readable.
std::string difference(const QString &actual, const QString &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    if (at == actual.size() && at == expected.size())
        return {};
    const auto around = [at](const QString &text) {
        return text.mid(std::max<qsizetype>(0, at - 8), 24).toStdU32String();
    };
    std::string out = "differ at " + std::to_string(at) + " of " + std::to_string(actual.size())
        + "/" + std::to_string(expected.size()) + ":";
    for (const char32_t c : around(actual))
        out += " " + std::to_string(unsigned(c));
    out += " | expected";
    for (const char32_t c : around(expected))
        out += " " + std::to_string(unsigned(c));
    return out;
}

// A card as the window has it, in a scroll area and as tall as its text, showing a finished
// answer.
struct CardOnPage
{
    explicit CardOnPage(const QString &answer)
    {
        page.setWidgetResizable(true);
        page.resize(600, 400);
        page.setWidget(card);
        page.show();
        lane.laneId = QStringLiteral("a");
        lane.done = true;
        lane.shownText = answer;
        card->display(lane, true, false);
    }

    QScrollArea page;
    ResultCard *card = new ResultCard(QStringLiteral("a"), nullptr);
    pipeline::LaneResult lane;
};

} // namespace

// A finished answer usually loses only its end (the spaces and breaks after it): the field keeps
// what it shows and changes its end, instead of laying out the whole answer again.
TEST(ResultCardStream, TheFinalTextChangesOnlyTheEndItDoesNotShare)
{
    ResultCard::streamRefresh = std::chrono::milliseconds(0);
    QString words;
    while (words.size() < 3 * ResultCard::kDisplayLineLength)
        words += QStringLiteral("word ");
    const struct
    {
        const char *name;
        QString streamed;
        QString final;
        bool onlyTheEnd;
    } cases[] = {
        { "trailing spaces", QStringLiteral("Answer with spaces   "),
            QStringLiteral("Answer with spaces"), true },
        { "trailing breaks", QStringLiteral("one\r\ntwo\r\n\n\r"),
            QStringLiteral("one\r\ntwo"), true },
        { "inside a CRLF", QStringLiteral("ab\r\n"), QStringLiteral("ab\r"), true },
        { "a long line's end", words + QStringLiteral("\n\n"), words.trimmed(), true },
        { "past a long line's cut", words, words.left(2 * ResultCard::kDisplayLineLength + 3),
            true },
        { "ends otherwise", QStringLiteral("Hello \nthere"), QStringLiteral("Hello \nyou"), true },
        { "starts otherwise", QStringLiteral("\"Quoted\""), QStringLiteral("Quoted"), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResultCard card(QStringLiteral("a"), nullptr);
        card.resize(600, 300);
        card.show();
        pipeline::LaneResult lane;
        lane.laneId = QStringLiteral("a");
        card.display(lane, false, false);
        lane.shownText = c.streamed;
        card.display(lane, false, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.settling(); }));
        ASSERT_EQ(difference(card.shownText(), c.streamed), "");

        QSignalSpy changes(card.text->document(), &QTextDocument::contentsChange);
        lane.done = true;
        lane.shownText = c.final;
        card.display(lane, true, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.settling(); }));
        EXPECT_EQ(difference(card.shownText(), c.final), "");
        if (c.onlyTheEnd) {
            int removed = 0;
            for (const QVariantList &change : changes)
                removed += change.at(1).toInt();
            EXPECT_LE(removed, c.streamed.size() - c.final.size() + 8);
        }
        EXPECT_FALSE(card.text->isReadOnly());
    }
}

// A very long line is shown in bounded blocks, taken in a part per turn, and read back exactly.
TEST(ResultCardLongLine, IsShownInBoundedPartsAndReadBackExactly)
{
    ResultCard::streamRefresh = std::chrono::milliseconds(0);
    const QString answer = longAnswer();
    struct Case
    {
        const char *name;
        qsizetype piece; // 0: the whole answer at once
    };
    for (const Case &c : { Case { "whole", 0 }, Case { "streamed", 997 } }) {
        SCOPED_TRACE(c.name);
        // In a scroll area, as on the page: the card is as tall as its text.
        QScrollArea page;
        page.setWidgetResizable(true);
        page.resize(600, 400);
        auto *card = new ResultCard(QStringLiteral("a"), nullptr);
        page.setWidget(card);
        page.show();
        pipeline::LaneResult lane;
        lane.laneId = QStringLiteral("a");
        // Odd pieces split surrogate pairs and marks from their letters; one ends between "\r"
        // and "\n".
        const qsizetype betweenCrLf = answer.indexOf(u'\r') + 1;
        for (qsizetype at = 0, next = 0; c.piece > 0 && at < answer.size(); at = next) {
            next = at < betweenCrLf && at + c.piece > betweenCrLf ? betweenCrLf : at + c.piece;
            lane.shownText += answer.mid(at, next - at);
            card->display(lane, false, false);
            EXPECT_LE(card->text->document()->characterCount(), lane.shownText.size() + 1);
            if (next == betweenCrLf) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return card->shownText() == lane.shownText; }));
            }
            QTest::qWait(0);
        }
        lane.done = true;
        lane.shownText = answer;
        card->display(lane, true, false);
        if (c.piece == 0) {
            // One part now, the rest in later turns; no edits until all of it is in.
            EXPECT_LE(card->shownText().size(), ResultCard::kTurnLength);
            EXPECT_TRUE(card->text->isReadOnly());
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !card->settling(); }));
        EXPECT_FALSE(card->text->isReadOnly());
        ASSERT_EQ(difference(card->shownText(), answer), "");

        const QTextDocument *document = card->text->document();
        // No block longer than the bound, and none empty: "\r\n" is one break.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            ASSERT_LE(block.length() - 1, ResultCard::kDisplayLineLength);
            ASSERT_GT(block.length(), 1);
        }
        const QList<qsizetype> breaks = softBreaks(document, answer);
        EXPECT_GE(breaks.size(), answer.size() / ResultCard::kDisplayLineLength - 2);
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, answer);
        for (const qsizetype at : breaks) {
            characters.setPosition(at);
            EXPECT_TRUE(characters.isAtBoundary()) << at;
        }

        // Copying a selection across blocks gives the answer's own text: the selection crosses
        // four cuts, all within the first line.
        QTextCursor selection(card->text->document());
        const int from = document->findBlockByNumber(1).position() - 7;
        const int to = document->findBlockByNumber(4).position() + 5;
        ASSERT_LT(to, answer.indexOf(u'\r'));
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        card->text->setTextCursor(selection);
        QGuiApplication::clipboard()->clear();
        card->text->copy();
        EXPECT_EQ(difference(QGuiApplication::clipboard()->text(), answer.mid(from, to - from - 4)), "");
    }
}

// A long text laid out anew at another width takes a part per turn, as it did when it came: the
// field's new height, which asks for a fit again, must not lay out the rest in the same turn.
TEST(ResultCardLongLine, ANewWidthIsLaidOutAPartPerTurn)
{
    QString answer;
    while (answer.size() < 24 * ResultCard::kTurnLength)
        answer += QStringLiteral("Words that wrap at any width, ");
    CardOnPage shown(answer);
    ResultCard *card = shown.card;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->settling(); }, 20000));
    const QTextDocument *document = card->text->document();
    const auto laidOut = [document] {
        qsizetype length = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            length += block.layout()->lineCount() > 0 ? block.length() : 0;
        return length;
    };
    const int wide = card->text->height();

    // Each of the turn's events that lays out (the new size, painting, the next fit) takes a
    // part of its own.
    shown.page.resize(450, 400);
    QCoreApplication::processEvents();
    EXPECT_LE(laidOut(), 8 * ResultCard::kTurnLength);
    EXPECT_TRUE(card->settling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->settling(); }, 20000));
    EXPECT_EQ(laidOut(), document->characterCount());
    EXPECT_GT(card->text->height(), wide);
}

// Typing in a long line shown in blocks changes the text just as typed, and undo gives it back.
TEST(ResultCardLongLine, EditsAtTheCutsChangeTheTextAsTyped)
{
    QString answer;
    while (answer.size() < 4 * ResultCard::kDisplayLineLength)
        answer += QString::fromUtf8("Words without end, 끝없이이어지는문장 ");
    CardOnPage shown(answer);
    ResultCard *card = shown.card;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->settling(); }));
    QTextDocument *document = card->text->document();
    // The third block continues the line: two cuts before it.
    const int cut = document->findBlockByNumber(2).position();
    const qsizetype at = cut - 2;
    ASSERT_EQ(difference(card->shownText().mid(at, 5), answer.mid(at, 5)), "");

    struct Case
    {
        const char *name;
        int position;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    const Case cases[] = {
        { "Enter", cut + 3, Qt::Key_Return, Qt::NoModifier,
          answer.left(at + 3) + u'\n' + answer.mid(at + 3) },
        { "Shift+Enter", cut + 3, Qt::Key_Return, Qt::ShiftModifier,
          answer.left(at + 3) + u'\n' + answer.mid(at + 3) },
        { "Enter at a cut", cut, Qt::Key_Return, Qt::NoModifier,
          answer.left(at) + u'\n' + answer.mid(at) },
        { "Backspace at a cut", cut, Qt::Key_Backspace, Qt::NoModifier,
          answer.left(at - 1) + answer.mid(at) },
        { "Delete before a cut", cut - 1, Qt::Key_Delete, Qt::NoModifier,
          answer.left(at) + answer.mid(at + 1) },
        { "a letter at a cut", cut, Qt::Key_A, Qt::NoModifier,
          answer.left(at) + u'a' + answer.mid(at) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextCursor cursor(document);
        cursor.setPosition(c.position);
        card->text->setTextCursor(cursor);
        QTest::keyClick(card->text, c.key, c.modifiers);
        EXPECT_EQ(difference(card->shownText(), c.expected), "");
        while (document->isUndoAvailable())
            document->undo();
        ASSERT_EQ(difference(card->shownText(), answer), "");
    }
}
