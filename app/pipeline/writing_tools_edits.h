#pragma once

#include "pipeline/author_input.h"

#include <QList>
#include <QString>

#include <optional>

namespace velkarion::pipeline {

// The notes panel's edits of an author input, free of widgets. Offsets are UTF-16 code units
// into the raw input.

// A selected passage of the input without its surrounding white space.
struct InputSelection
{
    QString text;
    int start = 0;
    int end() const { return start + int(text.size()); }
    bool operator==(const InputSelection &) const = default;
};

// The passage between `selectionStart` and `selectionEnd` (either order) trimmed of white space;
// none when the selection is collapsed, reaches outside `text`, an input-method composition is
// active in the input, or only white space is selected.
std::optional<InputSelection> trimmedSelection(const QString &text, int selectionStart,
    int selectionEnd, bool composing);

// `term` appended to the protected terms unless it is already one.
AuthorInput withTerm(const AuthorInput &input, const QString &term);

// Note ids: the time of creation in microseconds since the epoch, "-", and a counter of the
// panel. Lives with the panel.
class NoteIdSource final
{
public:
    QString next();
    static QString make(qint64 microsSinceEpoch, int counter);

private:
    int m_counter = 0;
};

// A new note with an empty meaning on the selection, or a whole-text note without one.
AuthorNote newNote(const QString &id, const std::optional<InputSelection> &selection);
AuthorInput withNote(const AuthorInput &input, const AuthorNote &note);

// The index of the note with the panel key `key`; -1 when none has it.
qsizetype noteIndexOf(const AuthorInput &input, const QString &key);

// The note with `key` anchored to `selection` again and no longer detached.
AuthorInput relinked(const AuthorInput &input, const QString &key, const InputSelection &selection);
// The note with `key` with its meaning replaced.
AuthorInput withMeaning(const AuthorInput &input, const QString &key, const QString &meaning);

// What an "Undo deletion" puts back, valid while the input text stays `inputText`.
struct UndoMemory
{
    AuthorInput before;
    QString inputText;
};

struct Deletion
{
    AuthorInput after;
    UndoMemory undo;
};

// The term or note with `key` removed; none when no item has that key.
std::optional<Deletion> deleteItem(const AuthorInput &input, const QString &key,
    const QString &inputText);

// The author input that an apply commits: notes whose meaning is blank are dropped.
AuthorInput withoutBlankNotes(const AuthorInput &input);

// The ranges of `key` in `ranges`, ordered by start.
QList<HighlightRange> rangesOf(const QList<HighlightRange> &ranges, const QString &key);
// The range of `key` after the one starting at `selectionStart` (or after that position), from
// the first again after the last; none when `key` has no range.
std::optional<HighlightRange> nextOccurrence(const QList<HighlightRange> &ranges,
    const QString &key, int selectionStart);

// The key whose row a caret or selection from `selectionStart` to `selectionEnd` selects:
// `selectedKey` when one of its ranges holds it, else the key of the first range that does;
// none outside every range. A caret at either end of a range is inside it.
std::optional<QString> keyAtSelection(const QList<HighlightRange> &ranges, int selectionStart,
    int selectionEnd, const QString &selectedKey);

} // namespace velkarion::pipeline
