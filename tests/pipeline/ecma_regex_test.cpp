/*
 * Checks that patterns written for ECMAScript give ECMAScript results when EcmaRegex translates
 * them to PCRE and runs them through Qt's regular expressions. A table of first matches covers the
 * points where the two dialects differ; the tests after it cover global search, replacement
 * templates, escaping, the pattern cache and surrogates. A pattern that cannot be translated is
 * reported by isValid and then matches nothing, so callers get no exception.
 */
#include "pipeline/ecma_regex.h"

#include "test_support.h"

#include <gtest/gtest.h>

using velkarion::pipeline::EcmaRegex;

namespace {

struct FirstMatchCase
{
    const char *name;
    QString pattern;
    EcmaRegex::Flags flags;
    QString text;
    std::optional<QString> expected; // the whole first match; nullopt: no match
};

// Keeps failure output readable: the case name is printed, not the memory of the strings and
// flags.
void PrintTo(const FirstMatchCase &c, std::ostream *out)
{
    *out << c.name;
}

class EcmaFirstMatch : public testing::TestWithParam<FirstMatchCase>
{
};

TEST_P(EcmaFirstMatch, MatchesAsEcmaScriptWould)
{
    const FirstMatchCase &c = GetParam();
    const EcmaRegex regex(c.pattern, c.flags);
    // A rejected pattern would look like "no match" and let the nullopt cases pass, so validity is
    // checked first. The message shows the translated pattern, which is what PCRE complained
    // about.
    ASSERT_TRUE(regex.isValid()) << regex.errorString().toStdString() << " in "
                                 << regex.pcrePattern().toStdString();
    const QRegularExpressionMatch m = regex.match(c.text);
    if (!c.expected) {
        EXPECT_FALSE(m.hasMatch()) << "matched " << m.captured(0).toStdString();
        return;
    }
    ASSERT_TRUE(m.hasMatch()) << regex.pcrePattern().toStdString();
    EXPECT_EQ(m.captured(0), *c.expected);
}

// Built from code points because these characters are invisible or look like a plain space in
// source text.
const QString nbsp = QString(QChar(0x00A0));
const QString ideoSpace = QString(QChar(0x3000));
const QString bom = QString(QChar(0xFEFF));
const QString lineSep = QString(QChar(0x2028));

using F = EcmaRegex;

// Several rows would give another result if the pattern went to PCRE unchanged. There \v is a
// class that includes the line feed, $ also matches before a final line feed, and in a[] the
// bracket after the opening one is a literal member that leaves the class open. Under Unicode case
// folding the Kelvin sign U+212A equals k, which must not make it a \w. In the CRLF heading, dot
// and $ both treat \r as a line end, so the title comes out without it.
INSTANTIATE_TEST_SUITE_P(Semantics, EcmaFirstMatch,
    testing::Values(
        // \s is Unicode white space, in either mode; NEL is not part of it.
        FirstMatchCase { "SpaceNbsp", "a\\sb", F::NoFlags, "a" + nbsp + "b", "a" + nbsp + "b" },
        FirstMatchCase { "SpaceIdeographic", "a\\s+b", F::NoFlags, "a" + ideoSpace + " b",
            "a" + ideoSpace + " b" },
        FirstMatchCase { "SpaceBom", "\\s", F::NoFlags, "x" + bom, bom },
        FirstMatchCase { "SpaceLineSeparator", "\\s", F::NoFlags, "x" + lineSep, lineSep },
        FirstMatchCase { "NelIsNotSpace", "\\s", F::NoFlags, QString(QChar(0x85)), std::nullopt },
        FirstMatchCase {
            "NotSpaceStopsAtIdeographic", "\\S+", F::NoFlags, "ab" + ideoSpace + "c", "ab" },
        // \b and \w are ASCII: Hangul, NBSP, U+3000 and accented letters are not word characters.
        FirstMatchCase { "BoundaryAfterHangul", "\\bAPI\\b", F::NoFlags, "한국API를", "API" },
        FirstMatchCase {
            "BoundaryAfterHangulUnicodeMode", "\\bAPI\\b", F::Unicode, "한국API", "API" },
        FirstMatchCase {
            "BoundaryNextToNbsp", "\\bfoo\\b", F::NoFlags, nbsp + "foo" + nbsp, "foo" },
        FirstMatchCase { "BoundaryNextToIdeographicSpace", "\\bfoo\\b", F::NoFlags,
            ideoSpace + "foo" + ideoSpace, "foo" },
        FirstMatchCase { "BoundaryBeforeAccentedLetter", "\\bcaf\\b", F::NoFlags, "café", "caf" },
        FirstMatchCase {
            "NoBoundaryInsideAsciiWord", "\\bfoo\\b", F::NoFlags, "foobar", std::nullopt },
        FirstMatchCase { "WordIsAscii", "\\w+", F::Unicode, "한국abc_1", "abc_1" },
        FirstMatchCase { "WordIgnoresKelvinSignCaseless", "(?i)\\w", F::NoFlags,
            QString(QChar(0x212A)), std::nullopt },
        FirstMatchCase { "DigitIsAscii", "\\d+", F::Unicode, "١٢3", "3" },
        // Look-behind and look-ahead.
        FirstMatchCase { "TermNotInsideIdentifier", "(?<![A-Za-z0-9_])API(?![A-Za-z0-9_])",
            F::NoFlags, "APIs and API.", "API" },
        FirstMatchCase { "NegativeLookBehindSpace", "(?<!\\s)\\*", F::NoFlags, "a *b* c", "*" },
        // A leading (?i) is a flag, not part of the pattern.
        FirstMatchCase {
            "LeadingCaseFlag", "(?i)^i'm sorry\\b", F::NoFlags, "I'M SORRY, no", "I'M SORRY" },
        FirstMatchCase {
            "CaseSensitiveByDefault", "^i'm sorry", F::NoFlags, "I'm sorry", std::nullopt },
        // Dot and anchors use ECMAScript's line terminators.
        FirstMatchCase { "DotStopsAtCarriageReturn", "a.+", F::NoFlags, "abc\rdef", "abc" },
        FirstMatchCase { "DotStopsAtLineSeparator", "a.+", F::NoFlags, "ab" + lineSep + "c", "ab" },
        FirstMatchCase { "DotAllCrossesLines", "a.+", F::DotAll, "ab\ncd", "ab\ncd" },
        FirstMatchCase { "DollarOnlyAtEnd", "abc$", F::NoFlags, "abc\n", std::nullopt },
        FirstMatchCase { "MultilineHeadingBeforeCrLf", "^#{1,6}\\s+(.+)$", F::Multiline,
            "x\r\n## Title\r\ny", "## Title" },
        FirstMatchCase { "MultilineCaretAfterCarriageReturn", "^b", F::Multiline, "a\rb", "b" },
        FirstMatchCase { "CaretWithoutMultiline", "^b", F::NoFlags, "a\nb", std::nullopt },
        // Classes.
        FirstMatchCase { "NegatedEscapeInClass", "[^\\S\\n]+", F::NoFlags, "a " + ideoSpace + "\nb",
            " " + ideoSpace },
        FirstMatchCase { "UnionWithNegatedEscape", "[\\Sx]+", F::NoFlags, "  ab" + nbsp, "ab" },
        FirstMatchCase { "EmptyClassNeverMatches", "a[]", F::NoFlags, "a]", std::nullopt },
        FirstMatchCase { "NegatedEmptyClassMatchesAll", "a[^]", F::NoFlags, "a\n", "a\n" },
        FirstMatchCase { "BracketInClassIsLiteral", "[[:a]+", F::NoFlags, "x[:a]", "[:a" },
        FirstMatchCase { "WordSetInsideClassIsAscii", "[\\w*]+", F::NoFlags, "é**ab", "**ab" },
        // Escapes.
        FirstMatchCase { "UnicodeEscape", "\\u00A0", F::NoFlags, "a" + nbsp, nbsp },
        FirstMatchCase { "SurrogatePairEscape", "\\uD83D\\uDE00", F::NoFlags, "x😀", "😀" },
        FirstMatchCase { "CodePointEscape", "\\u{1F600}", F::Unicode, "x😀", "😀" },
        FirstMatchCase { "VerticalTabOnly", "\\v", F::NoFlags, "\n\x0b", "\x0b" },
        FirstMatchCase { "PropertyEscapeInUnicodeMode", "\\p{N}$", F::Unicode, "line 2", "2" },
        FirstMatchCase {
            "HangulScriptProperty", "\\p{Script=Hangul}+", F::Unicode, "ab한국c", "한국" },
        FirstMatchCase {
            "PropertyEscapeIsLetterWithoutUnicode", "\\p{N}", F::NoFlags, "p{N}", "p{N}" }),
    [](const testing::TestParamInfo<FirstMatchCase> &info) { return info.param.name; });

TEST(EcmaRegex, GlobalSearchStepsPastEmptyMatches)
{
    const EcmaRegex regex(QStringLiteral("a*"));
    QStringList found;
    // At 0 the letter b allows only an empty match, so the search moves on by one; at 1 it takes
    // "aa", and at the end, 3, it finds one more empty match. Without that step it would stay at 0
    // for ever.
    for (const auto &m : regex.matches(QStringLiteral("baa")))
        found << QStringLiteral("%1:%2").arg(m.capturedStart(0)).arg(m.captured(0));
    EXPECT_EQ(found, (QStringList { "0:", "1:aa", "3:" }));
}

TEST(EcmaRegex, ReplaceExpandsTemplates)
{
    const EcmaRegex bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    // Both bold parts are replaced, so replace works globally. The lazy group stops at the nearest
    // closing stars; a greedy one would run from the first pair to the last.
    EXPECT_EQ(bold.replace(QStringLiteral("a **b** c **d e**"), QStringLiteral("*$1*")),
        QStringLiteral("a *b* c *d e*"));
    // $& is the whole match, $$ a single dollar sign, and $` the text before the match, here "x ".
    // The pattern has one group, so $2 refers to nothing and stays as written.
    EXPECT_EQ(bold.replace(QStringLiteral("x **y**"), QStringLiteral("[$&|$$|$2|$`]")),
        QStringLiteral("x [**y**|$|$2|x ]"));
    const EcmaRegex named(QStringLiteral("(?<word>[a-z]+)"));
    // The outer angle brackets of the template are plain text around $<word>, which is why they
    // remain in the result.
    EXPECT_EQ(named.replace(QStringLiteral("ab 12"), QStringLiteral("<$<word>>")),
        QStringLiteral("<ab> 12"));
    // Without named groups "$<" is literal text.
    EXPECT_EQ(
        EcmaRegex(QStringLiteral("(b)")).replace(QStringLiteral("abc"), QStringLiteral("$<x>")),
        QStringLiteral("a$<x>c"));
    const EcmaRegex link(QStringLiteral("\\[([^\\]]+)\\]\\(([^)]+)\\)"));
    EXPECT_EQ(link.replace(QStringLiteral("see [docs](u)."), QStringLiteral("<$2|$1>")),
        QStringLiteral("see <u|docs>."));
}

TEST(EcmaRegex, EscapedTextMatchesLiterally)
{
    // Full of characters with a meaning in patterns: unescaped, (beta)+ would be a repeated group
    // and [x]{2} two letters x.
    const QString term = QStringLiteral("(beta)+[x]{2}$.");
    const EcmaRegex regex(EcmaRegex::escape(term));
    ASSERT_TRUE(regex.isValid());
    EXPECT_TRUE(regex.test(QStringLiteral("a (beta)+[x]{2}$. b")));
    EXPECT_FALSE(regex.test(QStringLiteral("betaa[x]xx")));
}

TEST(EcmaRegex, CacheIsKeyedBySourceAndFlags)
{
    const EcmaRegex plain = EcmaRegex::cached(QStringLiteral("^abc"));
    // Same source, other flags: a cache keyed by the source alone would hand back the
    // case-sensitive expression here.
    const EcmaRegex caseless = EcmaRegex::cached(QStringLiteral("^abc"), EcmaRegex::IgnoreCase);
    EXPECT_FALSE(plain.test(QStringLiteral("ABC")));
    EXPECT_TRUE(caseless.test(QStringLiteral("ABC")));
    // The leading (?i) is taken out of the source and turned into the flag, so callers see it in
    // flags().
    EXPECT_EQ(EcmaRegex::cached(QStringLiteral("(?i)^abc")).flags(), EcmaRegex::IgnoreCase);
    EXPECT_EQ(EcmaRegex::cached(QStringLiteral("^abc")).pcrePattern(), plain.pcrePattern());
}

TEST(EcmaRegex, VariableLengthLookBehindIsReportedInvalid)
{
    // ECMAScript allows a look-behind of any length, but PCRE needs a bounded one, and a+ has no
    // upper limit.
    const EcmaRegex regex(QStringLiteral("(?<=a+)b"));
    EXPECT_FALSE(regex.isValid());
    // ECMAScript would find the b here, so false shows that an invalid expression is not run at
    // all. Callers who must tell this from an ordinary miss have to ask isValid.
    EXPECT_FALSE(regex.test(QStringLiteral("aab")));
    EXPECT_TRUE(regex.matches(QStringLiteral("aab")).isEmpty());
}

} // namespace

namespace {

TEST(EcmaRegex, LoneSurrogateInSubjectStillMatches)
{
    // A high surrogate without its partner is malformed UTF-16, which PCRE refuses when it checks
    // the subject. The match has to work all the same, and its offsets must still fit the original
    // string: a, space, surrogate and space put API at 4.
    const QString text
        = QStringLiteral("a ") + QChar(0xD800) + QStringLiteral(" API <think>x</think>");
    const EcmaRegex term(QStringLiteral("(?<![A-Za-z0-9_])API(?![A-Za-z0-9_])"));
    const QRegularExpressionMatch m = term.match(text);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.capturedStart(0), 4);
    // The pattern [\s\S] crosses line ends without DotAll. The lone surrogate must come through
    // the replacement unchanged.
    EXPECT_EQ(EcmaRegex(QStringLiteral("<think>[\\s\\S]*?</think>")).replace(text, QString()),
        QStringLiteral("a ") + QChar(0xD800) + QStringLiteral(" API "));
    // One for a, one for the surrogate, 3 for API and 7 + 1 + 8 for the tagged part make 21.
    EXPECT_EQ(EcmaRegex(QStringLiteral("\\S")).count(text), 21); // the lone surrogate counts too
}

} // namespace

namespace {

TEST(EcmaRegex, EmptyMatchesStepOverSurrogatePairs)
{
    // One empty match before the emoji, one after it: never one inside the pair.
    EXPECT_EQ(EcmaRegex(QStringLiteral("x*")).count(QStringLiteral("😀")), 2);
    // The dashes go in at offsets 0 and 2. An empty match at 1 would put one between the two
    // halves of the pair and destroy the character.
    EXPECT_EQ(EcmaRegex(QStringLiteral("x*")).replace(QStringLiteral("😀"), QStringLiteral("-")),
        QStringLiteral("-😀-"));
}

} // namespace
