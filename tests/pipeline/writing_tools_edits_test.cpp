#include "pipeline/writing_tools_edits.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion::pipeline;

namespace {

TEST(WritingToolsEdits, TrimmedSelection)
{
    struct Case
    {
        const char *name;
        QString text;
        int from;
        int to;
        bool composing;
        std::optional<InputSelection> expected;
    };
    const QString text = QStringLiteral("Call the API now");
    const Case cases[] = {
        { "spaces around the word", text, 8, 13, false, InputSelection { "API", 9 } },
        { "backwards selection", text, 13, 8, false, InputSelection { "API", 9 } },
        { "collapsed", text, 9, 9, false, std::nullopt },
        { "only white space", text, 4, 5, false, std::nullopt },
        { "past the end", text, 9, 40, false, std::nullopt },
        { "during a composition", text, 9, 12, true, std::nullopt },
        { "line break inside is kept", "a\nb\n", 0, 4, false, InputSelection { "a\nb", 0 } },
        // Offsets count UTF-16 units: the emoji is two of them.
        { "after a surrogate pair", "😀 Seoul ", 2, 9, false, InputSelection { "Seoul", 3 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(trimmedSelection(c.text, c.from, c.to, c.composing), c.expected) << c.name;
}

TEST(WritingToolsEdits, TermIsAddedOnce)
{
    AuthorInput input = withTerm({}, "API");
    input = withTerm(input, "Seoul");
    input = withTerm(input, "API");
    EXPECT_EQ(input.protectedTerms, (QStringList { "API", "Seoul" }));
}

TEST(WritingToolsEdits, NewNotesAnchorToTheSelectionOrTheWholeText)
{
    EXPECT_EQ(NoteIdSource::make(1700000000123456, 3), "1700000000123456-3");
    NoteIdSource ids;
    const QString first = ids.next();
    const QString second = ids.next();
    EXPECT_TRUE(first.endsWith("-0")) << first.toStdString();
    EXPECT_TRUE(second.endsWith("-1")) << second.toStdString();
    EXPECT_GT(first.section('-', 0, 0).toLongLong(), 1600000000000000LL); // microseconds

    const AuthorNote span = newNote("n1", InputSelection { "launch date", 4 });
    EXPECT_EQ(span, (AuthorNote { "n1", {}, "launch date", 4, false }));
    const AuthorNote whole = newNote("n2", std::nullopt);
    EXPECT_EQ(whole, (AuthorNote { "n2", {}, {}, -1, false }));
    EXPECT_EQ(withNote(withNote({}, span), whole).authorNotes, (QList<AuthorNote> { span, whole }));
}

TEST(WritingToolsEdits, NotesAreFoundByKeyForRelinkAndMeaning)
{
    AuthorInput input;
    input.authorNotes = { AuthorNote { "a", "x", "old", 3, true }, AuthorNote { {}, "y", {}, -1, false } };
    EXPECT_EQ(noteIndexOf(input, "note:a"), 0);
    EXPECT_EQ(noteIndexOf(input, "note:1"), 1); // no id: its index
    EXPECT_EQ(noteIndexOf(input, "note:b"), -1);

    const AuthorInput moved = relinked(input, "note:a", InputSelection { "new", 10 });
    EXPECT_EQ(moved.authorNotes[0], (AuthorNote { "a", "x", "new", 10, false }));
    EXPECT_EQ(moved.authorNotes[1], input.authorNotes[1]);
    EXPECT_EQ(relinked(input, "note:zz", InputSelection { "new", 10 }), input);

    EXPECT_EQ(withMeaning(input, "note:1", "whole").authorNotes[1].meaning, "whole");
}

TEST(WritingToolsEdits, DeletionRemembersWhatUndoPutsBack)
{
    AuthorInput input;
    input.protectedTerms = { "API", "Seoul" };
    const AuthorNote note { "17-0", "the launch", "launch date", 4, false };
    input.authorNotes = { note };
    input.editingRequest = "shorter";

    const auto noteGone = deleteItem(input, "note:17-0", "The launch date");
    ASSERT_TRUE(noteGone);
    EXPECT_TRUE(noteGone->after.authorNotes.isEmpty());
    EXPECT_EQ(noteGone->after.protectedTerms, input.protectedTerms);
    EXPECT_EQ(noteGone->undo.inputText, "The launch date");
    // The undo puts the note back as it was: same id, same anchor.
    EXPECT_EQ(noteGone->undo.before.authorNotes, QList<AuthorNote> { note });
    EXPECT_EQ(noteGone->undo.before, input);

    const auto termGone = deleteItem(input, termKey("API"), "x");
    ASSERT_TRUE(termGone);
    EXPECT_EQ(termGone->after.protectedTerms, QStringList { "Seoul" });
    EXPECT_EQ(termGone->after.authorNotes, input.authorNotes);

    EXPECT_FALSE(deleteItem(input, termKey("Busan"), "x"));
}

TEST(WritingToolsEdits, ApplyDropsNotesWithoutMeaning)
{
    AuthorInput input;
    input.authorNotes = { AuthorNote { "1", " \n", "a", 0, false }, AuthorNote { "2", "kept", {}, -1, false },
        AuthorNote { "3", "", {}, -1, false } };
    const AuthorInput applied = withoutBlankNotes(input);
    ASSERT_EQ(applied.authorNotes.size(), 1);
    EXPECT_EQ(applied.authorNotes[0].id, "2");
}

TEST(WritingToolsEdits, NextOccurrenceCyclesThroughTheTerm)
{
    const QString text = QStringLiteral("API one API two API");
    AuthorInput input;
    input.protectedTerms = { "API" };
    const auto ranges = highlightRanges(input, text);
    const QString key = termKey("API");

    struct Case
    {
        int selectionStart;
        qsizetype expected;
    };
    const Case cases[] = {
        { 0, 8 }, { 8, 16 }, { 16, 0 }, // three presses come back to the first
        { 5, 8 },  // from a caret between matches: the next one
        { 18, 0 }, // inside the last match: around to the first
    };
    for (const Case &c : cases) {
        const auto next = nextOccurrence(ranges, key, c.selectionStart);
        ASSERT_TRUE(next) << c.selectionStart;
        EXPECT_EQ(next->start, c.expected) << c.selectionStart;
        EXPECT_EQ(next->end, c.expected + 3);
    }
    EXPECT_FALSE(nextOccurrence(ranges, termKey("none"), 0));
}

TEST(WritingToolsEdits, CaretSelectsTheRowOfItsRange)
{
    // "Launch" is a term and also part of a note's passage "Launch date".
    const QList<HighlightRange> ranges { { 0, 6, "term:Launch" }, { 0, 11, "note:n" },
        { 20, 26, "term:Launch" } };
    struct Case
    {
        const char *name;
        int from;
        int to;
        QString selected;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "caret in both: first range", 3, 3, {}, "term:Launch" },
        { "caret in both: selected stays", 3, 3, "note:n", "note:n" },
        { "caret at a range end", 11, 11, {}, "note:n" },
        { "selection inside the note only", 2, 9, "term:Launch", "note:n" },
        { "outside every range", 14, 14, "note:n", std::nullopt },
        { "selection over a range edge", 18, 22, {}, std::nullopt },
        { "second occurrence", 21, 21, {}, "term:Launch" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyAtSelection(ranges, c.from, c.to, c.selected), c.expected) << c.name;
}

} // namespace
