/*
 * Pins down how an author's guidance (protected terms, notes and an editing request) is filtered,
 * serialised, highlighted and kept in step with a changing text. A note points at its passage by a
 * UTF-16 offset; reanchorNotes moves that offset after an edit or marks the note detached.
 * Detached notes then drop out of the effective input, the JSON and the highlights, while the
 * guidance snapshot still records them.
 */
#include "core/json.h"
#include "pipeline/author_input.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion::pipeline;
using velkarion::core::encodeJsonCompact;

namespace {

// Builds an attached note. The meaning comes last here but second in AuthorNote, and start is not
// checked against any text, so tests can pass positions that do not fit.
AuthorNote spanNote(const QString &id, const QString &span, int start, const QString &meaning = "m")
{
    return AuthorNote { id, meaning, span, start, false };
}

TEST(AuthorInput, EmptinessIgnoresBlankEditingRequest)
{
    EXPECT_TRUE(AuthorInput {}.isEmpty());
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_TRUE((AuthorInput { {}, {}, "   \n" }.isEmpty()));
    EXPECT_FALSE((AuthorInput { {}, {}, " x " }.isEmpty()));
    EXPECT_FALSE((AuthorInput { { "API" }, {}, {} }.isEmpty()));
    // One default-constructed note is enough to count as content: blankness is weighed for the
    // request, not for the notes.
    EXPECT_FALSE((AuthorInput { {}, { AuthorNote {} }, {} }.isEmpty()));
}

TEST(TermPattern, WholeTermOutsideIdentifiers)
{
    struct Case
    {
        QString term;
        QString text;
        bool found;
    };
    // The limits are look-arounds, not \b, because a term may begin or end with a non-word
    // character. In "C++ here" there is no word boundary between the last plus and the space, yet
    // the term has to be found.
    const Case cases[] = {
        { "API", "The APIs are down", false }, { "API", "The API. is down", true },
        { "API", "my_API", false }, { "API", "API2", false },
        { "API", "한국API를", true }, // Hangul is not an identifier character
        { "(beta)", "release (beta) soon", true }, { "a.b", "axb", false },
        { "C++", "we use C++ here", true }, { "api", "API", false }, // case-sensitive
    };
    for (const Case &c : cases)
        EXPECT_EQ(termOccursIn(c.term, c.text), c.found)
            << c.term.toStdString() << " in " << c.text.toStdString();
    EXPECT_EQ(termPattern("a.b"), "(?<![A-Za-z0-9_])a\\.b(?![A-Za-z0-9_])");
}

TEST(TermPattern, CacheSurvivesManyTerms)
{
    // Asks for 600 different patterns, then for an early one again. The answer for term3 must be
    // right whether its pattern is still cached or has to be built anew.
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(
            termOccursIn(QStringLiteral("term%1").arg(i), QStringLiteral("x term%1 y").arg(i)));
    EXPECT_TRUE(termOccursIn("term3", "term3"));
}

TEST(AuthorInput, EffectiveInputKeepsFoundTermsAndMeaningfulAttachedNotes)
{
    AuthorNote blank = spanNote("2", "date", 4, "  ");
    AuthorNote detached = spanNote("3", "The", 0);
    // The passage "The" does stand at offset 0 of the text below, so it is the flag alone that
    // removes this note.
    detached.detached = true;
    // SDK does not occur in the text and is dropped. Note 4 has an empty span and start -1, which
    // marks a note on the whole text, so it needs no passage to stay.
    const AuthorInput committed { { "API", "SDK", "date" },
        { spanNote("1", "date", 4), blank, detached,
            AuthorNote { "4", "whole text", {}, -1, false } },
        "  be brief " };
    const AuthorInput effective = effectiveAuthorInput(committed, "The date for API v2");
    EXPECT_EQ(effective.protectedTerms, (QStringList { "API", "date" }));
    ASSERT_EQ(effective.authorNotes.size(), 2);
    EXPECT_EQ(effective.authorNotes[0].id, "1");
    EXPECT_EQ(effective.authorNotes[1].id, "4");
    // The request keeps its outer spaces at this stage; authorInputJson is where they are trimmed.
    EXPECT_EQ(effective.editingRequest, "  be brief ");
}

TEST(AuthorInput, JsonKeepsKeyOrderAndSkipsDetachedNotes)
{
    AuthorNote detached = spanNote("2", "gone", 0);
    detached.detached = true;
    const AuthorInput input { { "API", "한글" },
        { spanNote("1", "launch \"date\"", 4, "의미"), detached }, " shorter \n" };
    // Compared as bytes, so a change in key order fails. Ids and offsets do not appear in this
    // form, only the passage and its meaning.
    EXPECT_EQ(encodeJsonCompact(authorInputJson(input)),
        QByteArray(
            R"({"protected_terms":["API","한글"],"author_notes":[{"span_text":"launch \"date\"","meaning":"의미"}],"editing_request":"shorter"})"));
}

struct ReanchorCase
{
    const char *name;
    QString newText;
    std::optional<int> newStart; // nullopt: detached
};

// GoogleTest finds this overload through the type's namespace and prints the case name on a
// failure, not the raw bytes of the struct.
void PrintTo(const ReanchorCase &c, std::ostream *out)
{
    *out << c.name;
}

class Reanchor : public testing::TestWithParam<ReanchorCase>
{
};

const QString oldText = "Set the launch date soon";
constexpr int oldStart = 8; // "launch date"

TEST_P(Reanchor, FollowsTheEdit)
{
    const ReanchorCase &c = GetParam();
    const AuthorInput input { {}, { spanNote("n", "launch date", oldStart) }, {} };
    // Guards the fixture itself: if oldText changes, oldStart and the length 11 used below must
    // change with it.
    ASSERT_EQ(oldText.mid(oldStart, 11), "launch date");
    const AuthorNote note = reanchorNotes(input, oldText, c.newText).authorNotes.first();
    EXPECT_EQ(note.spanText, "launch date");
    if (!c.newStart) {
        EXPECT_TRUE(note.detached);
        // A detached note keeps its last offset and its passage text, so neither may be taken as
        // valid for the new text.
        EXPECT_EQ(note.start, oldStart);
        return;
    }
    EXPECT_FALSE(note.detached);
    EXPECT_EQ(note.start, *c.newStart);
    EXPECT_EQ(c.newText.mid(note.start, 11), "launch date");
}

// An edit before the passage shifts it by the change in length: the emoji and its space add 2 + 1
// code units, so 8 becomes 11, and removing "the " gives 4. An edit inside detaches the note, and
// so does one that joins a letter to either end, as in "xlaunch" or "dates", although the passage
// itself is still there. A comma after it does no harm.
INSTANTIATE_TEST_SUITE_P(Edits, Reanchor,
    testing::Values(ReanchorCase { "Unchanged", oldText, oldStart },
        ReanchorCase { "TypingBefore", "Now set the launch date soon", 12 },
        ReanchorCase { "TypingRightBeforeWithSpace", "Set the new launch date soon", 12 },
        ReanchorCase { "DeletingBefore", "Set launch date soon", 4 },
        ReanchorCase { "TypingAfter", "Set the launch date very soon", oldStart },
        ReanchorCase { "SurrogatePairBefore", "Set 😀 the launch date soon", 11 },
        ReanchorCase { "TypingInside", "Set the launch due date soon", std::nullopt },
        ReanchorCase { "ReplacingPassage", "Set the lunch date soon", std::nullopt },
        ReanchorCase { "GluedBefore", "Set the xlaunch date soon", std::nullopt },
        ReanchorCase { "SpaceRemovedBefore", "Set thelaunch date soon", std::nullopt },
        ReanchorCase { "GluedAfter", "Set the launch dates soon", std::nullopt },
        ReanchorCase { "PunctuationAfterIsFine", "Set the launch date, soon", oldStart },
        ReanchorCase { "EverythingDeleted", "", std::nullopt }),
    [](const testing::TestParamInfo<ReanchorCase> &info) { return info.param.name; });

TEST(Reanchor, LeavesWholeTextDetachedAndReturnsSameValueWhenNothingMoves)
{
    AuthorNote detached = spanNote("d", "launch", 3);
    detached.detached = true;
    const AuthorNote whole { "w", "context", {}, -1, false };
    // This note names a passage but has no usable offset, so it becomes detached. The whole-text
    // note also has start -1 but an empty span, and stays as it is.
    const AuthorNote negative = spanNote("x", "date", -1);
    const AuthorInput input { { "T" }, { whole, detached, negative }, "req" };
    const AuthorInput moved = reanchorNotes(input, "abc", "xyz abc");
    EXPECT_EQ(moved.authorNotes[0], whole);
    EXPECT_EQ(moved.authorNotes[1], detached);
    EXPECT_TRUE(moved.authorNotes[2].detached);
    EXPECT_EQ(moved.protectedTerms, input.protectedTerms);
    EXPECT_EQ(moved.editingRequest, "req");

    const AuthorInput still { {}, { spanNote("n", "launch date", oldStart) }, {} };
    EXPECT_EQ(reanchorNotes(still, oldText, oldText), still);
}

TEST(HighlightRanges, TermsEverywhereThenFittingAttachedPassages)
{
    AuthorNote detached = spanNote("d", "API", 0);
    detached.detached = true;
    const AuthorInput input { { "API", "SDK" },
        { spanNote("", "launch", 8), spanNote("n2", "API", 0), detached,
            AuthorNote { "w", "whole", {}, -1, false }, spanNote("far", "beyond", 40) },
        {} };
    const QString text = "API for launch of API2 and API.";
    // Ends are exclusive, and the list is ordered by kind, not by position: terms first, then
    // notes. Ranges may overlap, as 0 to 3 does for a term and a note. A note without an id is
    // keyed by its index, giving note:0, and "beyond" at 40 lies past the 31 characters of the
    // text.
    EXPECT_EQ(highlightRanges(input, text),
        (QList<HighlightRange> { { 0, 3, "term:API" }, { 27, 30, "term:API" }, { 8, 14, "note:0" },
            { 0, 3, "note:n2" } }));
}

TEST(GuidanceSnapshot, OffsetsRelativeToTrimmedInput)
{
    const QString raw = "  Set the launch date soon\n";
    AuthorNote detached = spanNote("", "gone", 40, "meaning");
    detached.detached = true;
    const AuthorInput committed { { "launch", "API" },
        { spanNote("17-0", "the launch", 6, "the rocket"),
            AuthorNote { "17-1", "  ", {}, -1, false }, detached,
            spanNote("17-3", "Set", 0, "wrong place") },
        " keep it short " };
    // Offsets lose the two leading spaces of raw: "the launch" goes from 6 to 4 and ends at 4 + 10
    // = 14. A start within the trimmed part goes negative, so "Set" at 0 becomes -2 and does not
    // match, though the note still counts as applied. An empty id is written as null, and terms or
    // notes that were not applied are listed as such, not left out.
    const QByteArray expected
        = R"({"origin_input_sha256":"abc123","offset_unit":"utf16_code_units","offset_source":"input",)"
          R"("protected_terms":[{"text":"launch","applied":true},{"text":"API","applied":false}],)"
          R"("author_notes":[)"
          R"({"id":"17-0","span_text":"the launch","meaning":"the rocket","scope":"span","start":4,"end":14,"detached":false,"applied":true,"span_matches":true},)"
          R"({"id":"17-1","span_text":"","meaning":"  ","scope":"whole_text","start":null,"end":null,"detached":false,"applied":false,"span_matches":null},)"
          R"({"id":null,"span_text":"gone","meaning":"meaning","scope":"span","start":38,"end":42,"detached":true,"applied":false,"span_matches":false},)"
          R"({"id":"17-3","span_text":"Set","meaning":"wrong place","scope":"span","start":-2,"end":1,"detached":false,"applied":true,"span_matches":false}],)"
          R"("editing_request":"keep it short"})";
    EXPECT_EQ(encodeJsonCompact(guidanceSnapshot(committed, raw, QString("abc123"))), expected);
    EXPECT_EQ(guidanceSnapshot(AuthorInput {}, raw, std::nullopt)["origin_input_sha256"], nullptr);
}

} // namespace
