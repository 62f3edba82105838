/*
 * Pins down the rules that turn finished and unfinished lanes into what the lane view shows. The
 * lane() helper builds LaneResult values in one of four states, and the tests feed them to
 * laneUsable and to the functions that compare lanes, pick one or take its text. The remaining
 * tests cover the rating toggle, language removal and lane names, which take plain values or a
 * config. Each test builds its own data, so none depends on the order of execution.
 */
#include "pipeline/lane_view.h"

#include "pipeline/rating_report.h"
#include "pipeline/workspace_controller.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::pipeline;

namespace {

enum class State { Streaming, Good, Failed, Refused };

// Failed and Refused lanes are marked done as well, so laneUsable cannot pass by reading done
// alone. A refusal sets no error, which keeps the two reasons for rejection apart.
LaneResult lane(const char *id, State state, const QString &text = QStringLiteral("Hi."))
{
    LaneResult lane;
    lane.laneId = QString::fromLatin1(id);
    lane.shownText = text;
    lane.done = state != State::Streaming;
    if (state == State::Failed)
        lane.result.error = QStringLiteral("too_long");
    lane.result.refused = state == State::Refused;
    return lane;
}

} // namespace

TEST(LaneView, OnlyAFinishedAnswerIsUsable)
{
    EXPECT_FALSE(laneUsable(lane("a", State::Streaming)));
    EXPECT_TRUE(laneUsable(lane("a", State::Good)));
    EXPECT_FALSE(laneUsable(lane("a", State::Failed)));
    EXPECT_FALSE(laneUsable(lane("a", State::Refused)));
}

// Equal text is not enough: the two failed lanes both hold an empty text and still give false,
// because neither is usable. A single lane gives false too, as there is nothing to compare it
// with.
TEST(LaneView, AllSameNeedsTwoUsableLanesWithOneText)
{
    struct Case
    {
        const char *name;
        QList<LaneResult> lanes;
        bool same;
    } cases[] = {
        { "one lane", { lane("a", State::Good) }, false },
        { "two equal", { lane("a", State::Good), lane("b", State::Good) }, true },
        { "two differ", { lane("a", State::Good), lane("b", State::Good, QStringLiteral("Yo.")) },
            false },
        { "one still streaming", { lane("a", State::Good), lane("b", State::Streaming) }, false },
        { "both failed alike", { lane("a", State::Failed, {}), lane("b", State::Failed, {}) },
            false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(allLanesSame(c.lanes), c.same) << c.name;
}

TEST(LaneView, AThumbClickedAgainTakesTheRatingBack)
{
    const QString up = QString::fromLatin1(kRatingUp);
    const QString down = QString::fromLatin1(kRatingDown);
    const QString none = QString::fromLatin1(kRatingNone);
    // The first argument is the current rating and the second the thumb just clicked. Clicking the
    // other thumb switches straight over, without passing through none.
    EXPECT_EQ(toggledRating(none, up), up);
    EXPECT_EQ(toggledRating(up, up), none);
    EXPECT_EQ(toggledRating(up, down), down);
}

// The preferred lane wins while it is usable, otherwise the first usable one does. With no usable
// lane the preference is kept if it names a lane in the list, so "b" stays "b", while the unknown
// "z" gives way to the first lane, "a". An empty list gives an empty id.
TEST(LaneView, TheSelectionIsAUsableLaneWhenOneExists)
{
    struct Case
    {
        const char *name;
        QList<LaneResult> lanes;
        QString preferred;
        QString selected;
    } cases[] = {
        { "no lanes", {}, QStringLiteral("a"), QString() },
        { "preferred usable", { lane("a", State::Good), lane("b", State::Good) },
            QStringLiteral("b"), QStringLiteral("b") },
        { "preferred failed, another good", { lane("a", State::Failed), lane("b", State::Good) },
            QStringLiteral("a"), QStringLiteral("b") },
        { "nothing chosen yet, first failed", { lane("a", State::Failed), lane("b", State::Good) },
            QString(), QStringLiteral("b") },
        { "none usable keeps the choice", { lane("a", State::Failed), lane("b", State::Streaming) },
            QStringLiteral("b"), QStringLiteral("b") },
        { "none usable, unknown choice", { lane("a", State::Streaming), lane("b", State::Failed) },
            QStringLiteral("z"), QStringLiteral("a") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(selectedLane(c.lanes, c.preferred), c.selected) << c.name;
}

TEST(LaneView, RemovingALanguageFallsBackToEnglishWhichStays)
{
    const QStringList chosen { QStringLiteral("en"), QStringLiteral("ko"), QStringLiteral("de") };
    // The second argument is the current language and the third the one to remove. Removing the
    // current "ko" moves the selection to "en"; removing "de" leaves "ko" selected. Removing "en"
    // changes nothing in the list.
    auto removal = removeLanguage(chosen, QStringLiteral("ko"), QStringLiteral("ko"));
    EXPECT_EQ(removal.chosen, (QStringList { QStringLiteral("en"), QStringLiteral("de") }));
    EXPECT_EQ(removal.language, QStringLiteral("en"));
    removal = removeLanguage(chosen, QStringLiteral("ko"), QStringLiteral("de"));
    EXPECT_EQ(removal.language, QStringLiteral("ko"));
    removal = removeLanguage(chosen, QStringLiteral("ko"), QStringLiteral("en"));
    EXPECT_EQ(removal.chosen, chosen);
}

TEST(LaneView, OnlyAUsableLaneGivesTextForTheTarget)
{
    const LaneResult good = lane("a", State::Good, QStringLiteral("**Done** today"));
    // The same Markdown gives two results: the bold marks become single asterisks for Slack in
    // "md", and are dropped for email in "text". Unusable lanes give no value at all, which
    // differs from an empty text.
    EXPECT_EQ(textForTarget(good, "md", OutputTarget::Slack), QStringLiteral("*Done* today"));
    EXPECT_EQ(textForTarget(good, "text", OutputTarget::Email), QStringLiteral("Done today"));
    EXPECT_FALSE(textForTarget(lane("a", State::Failed), "md", OutputTarget::Plain));
    EXPECT_FALSE(textForTarget(lane("a", State::Streaming), "md", OutputTarget::Plain));
}

TEST(LaneView, LanesAreNamedByTagUnlessBlind)
{
    core::AppConfig config;
    config.lanes.append({ QStringLiteral("qwen-7b"), core::EngineSpec {}, {} });
    config.lanes.append({ QStringLiteral("gemma-4b"), core::EngineSpec {}, {} });
    config.blind = false;
    // The lane index counts from zero but the blind name counts from one, so index 1 becomes
    // "Model 2".
    EXPECT_EQ(laneDisplayName(config, 1), QStringLiteral("gemma-4b"));
    config.blind = true;
    EXPECT_EQ(laneDisplayName(config, 1), QStringLiteral("Model 2"));
}
