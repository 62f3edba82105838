/*
 * Checks the path from a raw model answer to the text shown. cleanForDisplay strips reasoning and
 * wrapping, layoutStatusFor decides whether line breaks may be put back, and restoreLayout does so
 * from the input's lines. The line, sentence, code and token helpers are tested on their own
 * first, since a wrong offset or a missed token would alter the restored text. Protected terms and
 * answers for single segments are checked at the end.
 */
#include "engines/engine.h"
#include "pipeline/output_cleanup.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion::pipeline;

namespace {

TEST(CleanForDisplay, RemovesReasoningFencesAndWrappingQuotes)
{
    struct Case
    {
        QString raw;
        QString shown;
    };
    // Reasoning goes first, including text before a closing tag that has no opening one, so
    // "draft" disappears. A fence is stripped only when it wraps the whole answer. Quotes come off
    // only as an outer pair with no such quote left inside: 'don't' and the sentence quoting "hi"
    // stay whole, and a lone quote is no pair. Curly quotes inside straight ones come off as a
    // second layer.
    const Case cases[] = {
        { "<think>plan it</think>\n\nHello", "Hello" }, { "draft</think>Final", "Final" },
        { "<think>a</think>x<think>b</think>y", "xy" },
        { "<think>a\nb</think> one <think>c</think> two", "one  two" },
        { "```markdown\nHi\n```", "Hi" }, { "```\n  code  \n```", "code" },
        { "text with ``` inside", "text with ``` inside" },
        { QString::fromUtf16(u"\u201CHello\u201D"), "Hello" },
        { "\"He said \"hi\" to me\"", "\"He said \"hi\" to me\"" }, { "\"", "\"" }, { "'", "'" },
        { "\"\"", "" }, { "'quoted'", "quoted" }, { "'don't'", "'don't'" },
        { QString::fromUtf16(u"\"\u201Cnested\u201D\""), "nested" }, { "  \"padded\"  ", "padded" },
        { "\" spaced \"", " spaced " }, // no trimming after unwrapping
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleanForDisplay(c.raw), c.shown) << c.raw.toStdString();
}

// One result object is changed step by step, so its text stays the same throughout. Only the
// refused flag and then the error make the shown text empty, and each does so alone.
TEST(CleanForDisplay, ErrorsAndRefusalsShowNothing)
{
    velkarion::engines::GenerationResult result;
    result.text = "<think>x</think>\"Hi\"";
    EXPECT_EQ(displayText(result), "Hi");
    result.refused = true;
    EXPECT_EQ(displayText(result), "");
    result.refused = false;
    result.error = "too_long";
    EXPECT_EQ(displayText(result), "");
}

// The rows run from the strongest condition to the weakest: error, refusal, truncation, finish
// reason, composing, editing request, single line. The first row sets nearly all of them and still
// reports the error. Moving a check in layoutStatusFor makes at least one row fail.
TEST(LayoutStatus, FirstApplicableConditionWins)
{
    const PromptBundle rewrite;
    PromptBundle compose;
    compose.task = WritingTask::Compose;
    PromptBundle editing;
    editing.authorInput.editingRequest = " shorter ";
    PromptBundle blankEditing;
    blankEditing.authorInput.editingRequest = "  ";
    const QString multi = "a\nb";
    struct Case
    {
        bool error, refused, truncated;
        const char *finishReason; // nullptr: absent
        const PromptBundle *bundle;
        QString request;
        const char *status; // nullptr: absent
    };
    // A missing finish reason counts as incomplete, and so does "STOP", since the match is
    // case-sensitive. An editing request made of spaces counts as none, so that row falls through
    // to "single_line". Only the last row, a finished rewrite of several lines, has no status and
    // may be restored.
    const Case cases[] = {
        { true, true, true, "stop", &compose, multi, "generation_error" },
        { false, true, true, "stop", &compose, multi, "refused" },
        { false, false, true, "stop", &compose, multi, "incomplete" },
        { false, false, false, "length", &compose, multi, "incomplete" },
        { false, false, false, nullptr, &rewrite, multi, "incomplete" },
        { false, false, false, "STOP", &rewrite, multi, "incomplete" },
        { false, false, false, "stop", &compose, multi, "composition" },
        { false, false, false, "stop", &editing, multi, "editing_request" },
        { false, false, false, "stop", &blankEditing, "one line", "single_line" },
        { false, false, false, "stop", &rewrite, multi, nullptr },
    };
    for (const Case &c : cases) {
        LayoutFacts facts;
        facts.hasError = c.error;
        facts.refused = c.refused;
        facts.truncated = c.truncated;
        if (c.finishReason)
            facts.finishReason = QString(c.finishReason);
        const auto status = layoutStatusFor(facts, *c.bundle, c.request);
        EXPECT_EQ(status.value_or("absent"), c.status ? c.status : "absent");
    }
}

TEST(LayoutStep, RestoresOnlyWhenNoStatusApplies)
{
    using velkarion::engines::GenerationResult;
    const QString request = "First line.\nSecond line.";
    GenerationResult ok;
    ok.text = "First line. Second line.";
    ok.finishReason = "stop";
    // A leftover status from an earlier run has to be cleared, not just left alone, when no
    // condition applies.
    ok.layoutStatus = "stale";
    applyLayoutStep(ok, PromptBundle {}, request);
    EXPECT_EQ(ok.layoutStatus, std::nullopt);
    EXPECT_EQ(ok.text, "First line.\nSecond line.");

    // With a status set, the text stays exactly as the model gave it. Lining up a cut answer with
    // the full request could put a break in the wrong place.
    GenerationResult cut;
    cut.text = "First line. Second";
    cut.finishReason = "length";
    applyLayoutStep(cut, PromptBundle {}, request);
    EXPECT_EQ(cut.layoutStatus, "incomplete");
    EXPECT_EQ(cut.text, "First line. Second");

    GenerationResult failed;
    failed.error = "cancelled";
    applyLayoutStep(failed, PromptBundle {}, request);
    EXPECT_EQ(failed.layoutStatus, "generation_error");
}

TEST(CodeLike, FencesTabsIndentsBracesAndTables)
{
    // Tabs and fences count anywhere in the text, while other signs depend on where a line starts.
    // Two leading spaces mark code but one does not; a closing brace or bracket counts at the
    // start of a line, and a bar only when it opens the line.
    const std::pair<QString, bool> cases[] = {
        { "see ```x```", true },
        { "~~~", true },
        { "a\tb", true },
        { "text\n  indented", true },
        { "call(\n}\n", true },
        { "items [\n],", true },
        { "| a | b |", true },
        { "a | b", false },
        { " one leading space", false },
        { "plain text\nsecond line", false },
        { "a {brace} inline", false },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(isCodeLike(text), expected) << text.toStdString();
}

TEST(LineRanges, TrimmedNonBlankLines)
{
    // Ranges are half-open offsets into the untrimmed text. In the first line "a b" fills offsets
    // 2 to 4, giving { 2, 5 }. The carriage return and the blank line still take up places, so "c"
    // sits at 12. The last line has only whitespace and gives no range.
    EXPECT_EQ(lineRanges("  a b  \r\n\n  c\n \t \n"), (QList<TextRange> { { 2, 5 }, { 12, 13 } }));
    // The ideographic space and the no-break space are trimmed like plain spaces, so only offset 1
    // remains.
    EXPECT_EQ(lineRanges(QString::fromUtf16(u"\u3000x\u00A0")), (QList<TextRange> { { 1, 2 } }));
    EXPECT_TRUE(lineRanges("\n\n").isEmpty());
}

TEST(SentenceBoundaries, SkipsAbbreviationsInitialsListsUrlsAndCode)
{
    struct Case
    {
        QString text;
        QStringList endsAfter; // each boundary as the text up to it
    };
    // A full stop after a number ends a sentence in "Version 2." but not at the start of a line,
    // where "1." is a list marker. Closing quotes belong to the sentence before them, and the
    // ideographic full stop counts as well. The end of the text is never a boundary, so one lone
    // sentence gives an empty list.
    const Case cases[] = {
        { "Hello world. How are you?", { "Hello world." } },
        { "Dr. Smith arrived. He sat.", { "Dr. Smith arrived." } },
        { "Use e.g. this one. Or i.e. that. Or etc. too",
            { "Use e.g. this one.", "Use e.g. this one. Or i.e. that." } },
        { "J. Smith wrote it. Done", { "J. Smith wrote it." } },
        { "Version 2. Next", { "Version 2." } },
        { "1. First item\n2. Second item. Third", { "1. First item\n2. Second item." } },
        { "Visit https://example.com/a.b. Then go.", {} },
        { "Run `a. b` now. Then stop.", { "Run `a. b` now." } },
        { "Wait!! \"Really?\" Yes.", { "Wait!!", "Wait!! \"Really?\"" } },
        { "He said 3.5 is ok. Fine", { "He said 3.5 is ok." } },
        { "회의가 연기되었습니다. 내일 봐요。 네",
            { "회의가 연기되었습니다.", "회의가 연기되었습니다. 내일 봐요。" } },
        { "Ends here.", {} },
        { "First line.\nSecond line.", { "First line." } },
    };
    for (const Case &c : cases) {
        QList<qsizetype> expected;
        for (const QString &prefix : c.endsAfter) {
            // A prefix mistyped in the table would give a wrong expected offset, so the test stops
            // here before using its length. For "Hello world." that offset is 12.
            ASSERT_TRUE(c.text.startsWith(prefix));
            expected << prefix.size();
        }
        EXPECT_EQ(sentenceBoundaries(c.text), expected) << c.text.toStdString();
    }
}

TEST(ProtectedTokens, CodeNumbersCamelAndSnakeCase)
{
    struct Case
    {
        QString first;
        QString second;
        bool same;
    };
    // Tokens are compared by exact spelling but not by how often they occur: "3 and 3" matches
    // "just 3", while 1.5 and 1.50 differ. Spaces inside backticks matter, and punctuation around
    // a snake-case word does not. Two texts without tokens count as equal.
    const Case cases[] = {
        { "Call fooBar with 3 items", "Use fooBar for 3 things", true },
        { "Call fooBar", "call foobar", false }, { "version 1.5", "version 1.50", false },
        { "count 3", "count three", false }, { "use `x = 1` here", "use `x = 1` there", true },
        { "use `x = 1` here", "use `x=1` there", false },
        { "my_var is set", "my_var_2 is set", false }, { "snake_case", "(snake_case).", true },
        { "iPhone", "iphone", false }, { "no tokens here", "whatever", true },
        { "3 and 3", "just 3", true },
        { "API key", "api", true }, // a plain upper-case word is not a token
    };
    for (const Case &c : cases)
        EXPECT_EQ(sameProtectedTokens(c.first, c.second), c.same)
            << c.first.toStdString() << " / " << c.second.toStdString();
}

TEST(CollapseWhitespace, UnicodeSpaces)
{
    // Any run of mixed whitespace becomes one plain space, and runs at either end disappear.
    EXPECT_EQ(collapseWhitespace(QString::fromUtf16(u" a \n\u3000 b\t\u00A0")), "a b");
    EXPECT_EQ(collapseWhitespace(""), "");
}

struct LayoutCase
{
    const char *name;
    QString input;
    QString output;
    QString expected;
};

// GoogleTest finds this overload through the type's namespace and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const LayoutCase &c, std::ostream *out)
{
    *out << c.name;
}

class RestoreLayout : public testing::TestWithParam<LayoutCase>
{
};

// A failed restoration is not an error: the function then returns the output unchanged, so such
// cases expect the same string as their output.
TEST_P(RestoreLayout, PutsBackInputBreaksOrLeavesOutput)
{
    const LayoutCase &c = GetParam();
    EXPECT_EQ(restoreLayout(c.input, c.output), c.expected);
}

// Six characters times 2700, plus the five of the last line, make 16205. The lines would otherwise
// align like those of the short cases, so it is the length that prevents the restoring.
const QString longInput = QString("word. ").repeated(2700) + "\nEnd."; // over 16000

// Breaks come back in three ways: after matching sentence ends, by keeping equal line counts and
// copying the separators, or by finding the start of an input line in the output. The last needs
// one clear match after punctuation, so a phrase that occurs twice leaves the output alone. Losing
// a number or an identifier blocks restoring too: "3 bugs" against "three bugs" is not touched.
// The separators come from the input, including CRLF and repeated blank lines.
INSTANTIATE_TEST_SUITE_P(Cases, RestoreLayout,
    testing::Values(LayoutCase { "SentenceAlignedTwoLines", "First line.\nSecond line.",
                        "First line. Second line.", "First line.\nSecond line." },
        LayoutCase { "SentenceAlignedThreeLines", "Hi.\nHow are you?\nBye.",
            "Hello. How are you? Bye.", "Hello.\nHow are you?\nBye." },
        LayoutCase { "KeepsCrLf", "First line.\r\nSecond line.", "First line. Second line.",
            "First line.\r\nSecond line." },
        LayoutCase { "KeepsParagraphBreaks", "One.\n\n\nTwo.", "Uno. Two.", "Uno.\n\n\nTwo." },
        LayoutCase { "SentenceAlignedTokenLost", "Call fooBar.\nThen stop.",
            "Call foo bar. Then stop.", "Call foo bar. Then stop." },
        LayoutCase { "SameLineCountRestoresBlankLine", "Hello there\n\nSee you",
            "Hi there\nSee you soon", "Hi there\n\nSee you soon" },
        LayoutCase { "SameLineCountNumberLost", "We have 3 bugs\n\nFix them",
            "We have three bugs\nFix them", "We have three bugs\nFix them" },
        LayoutCase {
            "SameLineCountBoundariesDiffer", "A b. C d\nE f", "A b c d\nE f", "A b c d\nE f" },
        LayoutCase { "AnchoredAfterColon", "Thanks for the update:\nplease send the report today",
            "Thanks for the update: please send the report today.",
            "Thanks for the update:\nplease send the report today." },
        // Lower-casing U+0130 yields two code units; the window searched must not shift.
        LayoutCase { "AnchoredAfterLengthChangingLowerCase",
            QString::fromUtf16(u"\u0130\u0130\u0130 note:\nwe ship today"),
            QString::fromUtf16(u"\u0130\u0130\u0130 note: we ship today"),
            QString::fromUtf16(u"\u0130\u0130\u0130 note:\nwe ship today") },
        LayoutCase { "AnchoredTwiceOnceAfterHyphen", "Status update:\nbar baz today",
            "Status update: bar baz today, foo-bar baz",
            "Status update: bar baz today, foo-bar baz" },
        LayoutCase { "AnchoredTwice", "Status update:\nwe ship today",
            "Status update: we ship today, we ship tomorrow",
            "Status update: we ship today, we ship tomorrow" },
        LayoutCase { "AnchoredWithoutPunctuationBefore", "Status update\nwe ship today",
            "Status update we ship today", "Status update we ship today" },
        LayoutCase { "AnchoredPreviousLineLost", "Quick note:\nwe ship today",
            "Brief memo: we ship today", "Brief memo: we ship today" },
        LayoutCase { "AnchoredLineStartsWithNumber", "Totals:\n3 items shipped",
            "Totals: 3 items shipped", "Totals: 3 items shipped" },
        LayoutCase { "SingleLineInput", "Just one line.", "Just one line.", "Just one line." },
        LayoutCase { "TabInInput", "a.\tb\nc.", "a. b c.", "a. b c." },
        LayoutCase {
            "CodeLikeOutput", "First.\nSecond.", "First.\n  Second.", "First.\n  Second." },
        LayoutCase { "InputTooLong", longInput, "word. End.", "word. End." },
        LayoutCase { "OneNonBlankLine", "Only this.\n\n", "Only this.", "Only this." }),
    [](const testing::TestParamInfo<LayoutCase> &info) { return info.param.name; });

TEST(MissingTerms, ExactTermsInAuthorOrder)
{
    const AuthorInput input { { "(beta)", "API", "SDK", "fooBar" }, {}, {} };
    // A term must stand by itself, so "APIs" does not satisfy "API", though the bracketed term and
    // the one before a full stop are found. The missing terms come back in the author's order.
    EXPECT_EQ(
        findMissingTerms(input, "The APIs in (beta) use fooBar."), (QStringList { "API", "SDK" }));
    EXPECT_TRUE(findMissingTerms(AuthorInput {}, "anything").isEmpty());
}

TEST(SegmentAnswer, UnwrapsJsonStringLiterals)
{
    // The whole trimmed answer must be one JSON string, so two quoted words or an unclosed quote
    // stay as they are. Escapes are decoded, and a quoted 42 stays text. Unlike cleanForDisplay,
    // this trims again after unwrapping.
    const std::pair<QString, QString> cases[] = {
        { "  \"Bonjour\"  ", "Bonjour" },
        { "\" padded \"", "padded" },
        { "\"\\u00e9t\\u00e9\"", QString::fromUtf16(u"été") },
        { "\"broken", "\"broken" },
        { "\"a\" and \"b\"", "\"a\" and \"b\"" },
        { " Hello ", "Hello" },
        { "\"42\"", "42" },
    };
    for (const auto &[raw, expected] : cases)
        EXPECT_EQ(unwrapSegmentAnswer(raw), expected) << raw.toStdString();
}

TEST(SegmentValidation, FourRejectionsInOrder)
{
    struct Case
    {
        QString answer;
        QString language;
        bool strict;
        std::optional<QString> rejection;
    };
    // The strict flag governs only the refusal check; the same apology passes without it. Refusal
    // phrases must end at a word boundary, so "cannotice" and "AIM" pass. The refusal in the "ko"
    // row contains no Korean either, yet it reports the refusal, which shows the order. For
    // Korean, some Hangul is enough and English terms may stand beside it.
    const Case cases[] = {
        { "I'm sorry, I can't help", "en", true, "refusal in isolated segment" },
        { "i cannot do that", "en", true, "refusal in isolated segment" },
        { "As an AI model, no", "ko", true, "refusal in isolated segment" },
        { "I'm sorry, I can't help", "en", false, std::nullopt },
        { "I cannotice nothing", "en", true, std::nullopt },
        { "As an AIM user", "en", true, std::nullopt },
        { "", "en", true, "empty segment" },
        { "", "fr", false, "empty segment" },
        { "안녕하세요", "en", false, "Korean output in English-target segment" },
        { "Hello there", "ko", true, "no Korean in Korean-target segment" },
        { "안녕 API", "ko", true, std::nullopt },
        { "Bonjour", "fr", true, std::nullopt },
    };
    for (const Case &c : cases) {
        try {
            EXPECT_EQ(validateSegment(c.answer, c.language, c.strict), c.answer);
            // Reached only when validateSegment returned, so a case that names a rejection must
            // fail here.
            EXPECT_FALSE(c.rejection) << c.answer.toStdString();
        } catch (const SegmentRejected &error) {
            // The word "accepted" equals no rejection text, so an unexpected throw fails and shows
            // the real reason in the output.
            EXPECT_EQ(error.text(), c.rejection.value_or("accepted")) << c.answer.toStdString();
            EXPECT_STREQ(error.what(), c.rejection.value_or("").toUtf8().constData());
        }
    }
}

} // namespace
