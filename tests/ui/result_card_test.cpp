#include "ui/result_card.h"

#include "pipeline/workspace_controller.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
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
