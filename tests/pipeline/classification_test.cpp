/*
 * Exercises text heuristics: which script a text is mostly in, whether it opens with an
 * instruction about the text that follows, and whether a correction still says what such an
 * instruction asked for. splitInstructionHead cuts a text into head, separator and body, and also
 * gives the operation, which is the head without a lead-in such as "The ticket says: ".
 * operationKept takes an operation and a corrected text and compares them word by word.
 */
#include "pipeline/classification.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion::pipeline;

namespace {

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(ScriptMix, ClassifiesByHangulShare)
{
    struct Case
    {
        QString text;
        ScriptMix expected;
    };
    // The upper limit mirrors the lower one: 17 Hangul of 20 letters is 0.85 and still Mixed, 18
    // of 20 is 0.9 and Korean. Digits, punctuation, kana and Chinese characters count for neither
    // side, so a text made only of them has no share to work out and gives None.
    const Case cases[] = {
        { "안녕하세요", ScriptMix::Korean },
        { repeated("a", 20) + "한", ScriptMix::English }, // 1/21 is below 0.15
        { repeated("b", 18) + "한국", ScriptMix::English }, // 2/20
        { repeated("b", 17) + "한국어", ScriptMix::Mixed }, // 3/20 is exactly 0.15
        { repeated("한", 18) + "ab", ScriptMix::Korean },
        { repeated("한", 17) + "abc", ScriptMix::Mixed },
        { "123 !? 4.5", ScriptMix::None },
        { "日本語です", ScriptMix::None },
        { "", ScriptMix::None },
        { "ㅋㅋㅋ", ScriptMix::Korean }, // compatibility jamo
        { QString::fromUtf16(u"\u1100\u1161"), ScriptMix::Korean }, // conjoining jamo
        { "😀 café", ScriptMix::English },
    };
    for (const Case &c : cases)
        EXPECT_EQ(scriptMix(c.text), c.expected) << c.text.toStdString();
    // Narrower than scriptMix: jamo on their own make a text Korean there, but do not count here.
    EXPECT_TRUE(containsHangul(u"abc한"));
    EXPECT_FALSE(containsHangul(u"ㅋㅋ")); // jamo are not syllables
}

struct HeadCase
{
    const char *name;
    QString text;
    // nullopt means the text has no instruction head and stays in one piece.
    std::optional<InstructionSplit> expected;
};

// Makes a failing case show its name where GoogleTest would otherwise dump the object's bytes.
void PrintTo(const HeadCase &c, std::ostream *out)
{
    *out << c.name;
}

class InstructionHead : public testing::TestWithParam<HeadCase>
{
};

TEST_P(InstructionHead, Splits)
{
    const HeadCase &c = GetParam();
    const auto split = splitInstructionHead(c.text);
    if (!c.expected) {
        // The streamed part is evaluated only when the check fails, that is when split holds a
        // value, so the dereference is valid.
        EXPECT_FALSE(split) << "head " << split->head.toStdString();
        return;
    }
    // Has to be fatal, since the lines below dereference split.
    ASSERT_TRUE(split);
    EXPECT_EQ(split->head, c.expected->head);
    // The separator keeps its white space, as in ":\r\n", so head, separator and body joined give
    // the input back without its outer spaces.
    EXPECT_EQ(split->separator, c.expected->separator);
    EXPECT_EQ(split->body, c.expected->body);
    EXPECT_EQ(split->operation, c.expected->operation);
}

// Three words, then 26 and one more, make exactly 30, the longest head accepted.
const QString thirtyWords = "Please fix this " + repeated("w ", 26) + "w";
const QString longOperation = "Please fix this" + repeated(" x", 83); // 181 code points
// In UTF-16 this is 16 + 180 = 196 code units, so it passes the limit of 180 only when code points
// are counted.
const QString emojiOperation = "Please fix this " + repeated("😀", 90); // 106 code points

// Separators are tried from left to right until one leaves a head that qualifies. In "Please fix
// the build, it breaks: nothing runs" the part before the comma has no referring word, so the
// comma is passed over; up to the colon the head contains "it" and is accepted. A full stop after
// a digit does not split, and a Korean comma does not split when the rest only gives a reason, as
// 급해서 does.
INSTANTIATE_TEST_SUITE_P(Cases, InstructionHead,
    testing::Values(HeadCase { "RequestWithColon", "Please fix this: the build are broken",
                        InstructionSplit {
                            "Please fix this", ": ", "the build are broken", "Please fix this" } },
        HeadCase {
            "RequestWithoutReferringWord", "Fix the typo: teh report is done", std::nullopt },
        HeadCase { "ReportedSpeechPrefix", "The ticket says: translate this, the server is down",
            InstructionSplit {
                "The ticket says: translate this", ", ", "the server is down", "translate this" } },
        HeadCase { "ReportedSpeechWithoutInstruction",
            "The ticket says: the server is down, please check", std::nullopt },
        HeadCase { "HeWrote", "  He wrote: please fix this. the build fails  ",
            InstructionSplit {
                "He wrote: please fix this", ". ", "the build fails", "please fix this" } },
        HeadCase { "OutputFormSkipsComma", "Output a summary, please", std::nullopt },
        HeadCase { "OutputFormTakesFullStop", "Output this in French. Bonjour tout le monde",
            InstructionSplit {
                "Output this in French", ". ", "Bonjour tout le monde", "Output this in French" } },
        HeadCase { "KoreanRequestEnding", "이 문장 번역해 주세요. 회의가 연기되었습니다",
            InstructionSplit {
                "이 문장 번역해 주세요", ". ", "회의가 연기되었습니다", "이 문장 번역해 주세요" } },
        HeadCase { "KoreanWithoutStem", "이거 봐 주세요. 회의가 연기되었습니다", std::nullopt },
        HeadCase { "KoreanCommaBeforeCausalBody", "이것 좀 번역해 줘, 급해서", std::nullopt },
        HeadCase { "KoreanCommaBeforeOtherBody", "이것 좀 번역해 줘, 회의 자료야",
            InstructionSplit { "이것 좀 번역해 줘", ", ", "회의 자료야", "이것 좀 번역해 줘" } },
        HeadCase { "LineFeedSeparator", "Can you rewrite it\n\nwe ship on friday",
            InstructionSplit {
                "Can you rewrite it", "\n\n", "we ship on friday", "Can you rewrite it" } },
        HeadCase { "ColonCrLf", "make this nicer:\r\nwe ship on friday",
            InstructionSplit {
                "make this nicer", ":\r\n", "we ship on friday", "make this nicer" } },
        HeadCase {
            "DecimalNumberBeforeFullStop", "Please fix this line 2. It has a typo", std::nullopt },
        HeadCase { "LaterSeparatorQualifies", "Please fix the build, it breaks: nothing runs",
            InstructionSplit { "Please fix the build, it breaks", ": ", "nothing runs",
                "Please fix the build, it breaks" } },
        HeadCase { "NotAnInstruction", "The build is broken: nothing runs", std::nullopt },
        HeadCase { "MakeNeedsObject", "Make sure of it: the build runs", std::nullopt },
        HeadCase { "ThirtyWordsPass", thirtyWords + ": body",
            InstructionSplit { thirtyWords, ": ", "body", thirtyWords } },
        HeadCase { "ThirtyOneWordsFail", thirtyWords + " w: body", std::nullopt },
        HeadCase { "OperationOver180CodePoints", longOperation + ": body", std::nullopt },
        HeadCase { "CodePointsNotCodeUnits", emojiOperation + ": body",
            InstructionSplit { emojiOperation, ": ", "body", emojiOperation } }),
    [](const testing::TestParamInfo<HeadCase> &info) { return info.param.name; });

TEST(InstructionHeadJson, KeysInOrder)
{
    const auto split = splitInstructionHead("The ticket says: translate this, the server is down");
    ASSERT_TRUE(split);
    // The bytes are compared, so the key order is part of the result.
    EXPECT_EQ(velkarion::core::encodeJsonCompact(instructionSplitJson(*split)),
        QByteArray(R"({"head":"The ticket says: translate this","separator":", ",)"
                   R"("body":"the server is down","operation":"translate this"})"));
}

TEST(InstructionHeadMemo, AnswersForTheCurrentText)
{
    const QString withHead = "Please fix this: the build are broken";
    const QString without = "Fix the typo: teh report is done";
    // Asks twice for one text, then for another, then for the first again. A remembered result
    // must belong to the text it was computed from, also when that result was "no split".
    EXPECT_TRUE(splitInstructionHead(withHead));
    EXPECT_TRUE(splitInstructionHead(withHead));
    EXPECT_FALSE(splitInstructionHead(without));
    EXPECT_TRUE(splitInstructionHead(withHead));
}

TEST(OperationKept, ComparesCanonicalAndSimilarWords)
{
    struct Case
    {
        QString operation;
        QString corrected;
        bool expected;
    };
    // Filler such as "this" earns nothing, so "translate this" is lost in "Summarize this", while
    // fix and Correct count as the same word. Keeping half of the remaining words is enough: 2 of
    // 4 passes and 1 of 4 fails.
    const Case cases[] = {
        { "make this friendlier", "Make this more friendly", true },
        { "fix this", "Correct this", true },
        { "rewrite this politely", "Rephrase this politely", true },
        { "translate this", "Summarize this", false },
        { "please do this", "Translate it", false }, // "do" is the one word left, and it is lost
        { "can you", "Anything", true }, // no words left
        { "translate the reports", "convert the report", true }, // reports ~ report
        { "translate the reports", "convert the memo", false },
        { "translate this email and notes", "translate it", false }, // 1 of 4
        { "translate this email and notes", "translate the mail", true }, // email ~ mail, 2 of 4
    };
    for (const Case &c : cases)
        EXPECT_EQ(operationKept(c.operation, c.corrected), c.expected)
            << c.operation.toStdString() << " / " << c.corrected.toStdString();
}

TEST(OperationKept, SimilarityCountsRecursiveCommonRuns)
{
    // The measure is twice the matched characters over both lengths: the common run "friendl" has
    // 7, and the words have 10 and 8, hence 14/18.
    EXPECT_DOUBLE_EQ(wordSimilarity("friendlier", "friendly"), 14.0 / 18.0);
    // The run "bcd" gives 3 matches. The letter a stands left of it in one word and right of it in
    // the other, so it does not count.
    EXPECT_DOUBLE_EQ(wordSimilarity("abcd", "bcda"), 6.0 / 8.0);
    // "ab" then, to its right, "d": runs on both sides of the longest one count.
    EXPECT_DOUBLE_EQ(wordSimilarity("abxd", "abyd"), 6.0 / 8.0);
    EXPECT_DOUBLE_EQ(wordSimilarity("email", "mail"), 8.0 / 9.0);
    EXPECT_DOUBLE_EQ(wordSimilarity("abc", "xyz"), 0.0);
}

} // namespace
