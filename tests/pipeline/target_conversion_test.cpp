#include "pipeline/target_conversion.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion::pipeline;

namespace {

struct ConversionCase
{
    const char *name;
    QString markdown;
    QString slack; // md format, target slack (and dm)
    QString plain; // text format
};

void PrintTo(const ConversionCase &c, std::ostream *out)
{
    *out << c.name;
}

class ConvertForTarget : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(ConvertForTarget, SlackAndPlain)
{
    const ConversionCase &c = GetParam();
    EXPECT_EQ(convertForTarget(c.markdown, "md", OutputTarget::Slack), c.slack);
    EXPECT_EQ(convertForTarget(c.markdown, "md", OutputTarget::Dm), c.slack);
    for (OutputTarget target : outputTargets())
        EXPECT_EQ(convertForTarget(c.markdown, "text", target), c.plain)
            << targetKey(target).toStdString();
}

const QString bullet = QString::fromUtf16(u"\u2022");

INSTANTIATE_TEST_SUITE_P(Cases, ConvertForTarget,
    testing::Values(ConversionCase { "Bold", "a **word** b", "a *word* b", "a word b" },
        ConversionCase { "UnderscoreBold", "a __word__ b", "a *word* b", "a word b" },
        ConversionCase { "BoldDoesNotCrossLines", "**a\nb**", "**a\nb**", "**a\nb**" },
        ConversionCase { "Link", "see [docs](u) now", "see <u|docs> now", "see docs (u) now" },
        ConversionCase {
            "HyphenList", "- one\n- two", bullet + " one\n" + bullet + " two", "- one\n- two" },
        ConversionCase { "AsteriskList", "* one\n  + two", bullet + " one\n  " + bullet + " two",
            "- one\n  - two" },
        ConversionCase { "Heading", "## Title\nbody", "*Title*\nbody", "Title\nbody" },
        ConversionCase { "HeadingNeedsSpace", "#hashtag", "#hashtag", "#hashtag" },
        ConversionCase { "SnakeCaseUntouched", "set my_var_name and __init__ now",
            "set my_var_name and *init* now", "set my_var_name and init now" },
        ConversionCase { "EmphasisAndCodeKeptForSlack", "an *important* `call()` here",
            "an *important* `call()` here", "an important call() here" },
        ConversionCase { "UnderscoreEmphasis", "an _important_ note", "an _important_ note",
            "an important note" },
        ConversionCase { "LoneAsterisksStay", "2 * 3 * 4", "2 * 3 * 4", "2 * 3 * 4" },
        ConversionCase { "Strikethrough", "~~old~~ new", "~old~ new", "old new" },
        ConversionCase { "CrLfLines", "# Head\r\n- item\r\n", "*Head*\r\n" + bullet + " item\r\n",
            "Head\r\n- item\r\n" }),
    [](const testing::TestParamInfo<ConversionCase> &info) { return info.param.name; });

TEST(ConvertForTargetMarkdown, UnchangedForMarkdownTargetsOtherThanSlackAndDm)
{
    const QString text = "## T\n- **a** [b](c) `d`";
    for (OutputTarget target : { OutputTarget::PrComment, OutputTarget::Email, OutputTarget::Plain,
             OutputTarget::Speaking })
        EXPECT_EQ(convertForTarget(text, "md", target), text) << targetKey(target).toStdString();
}

} // namespace
