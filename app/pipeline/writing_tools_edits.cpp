#include "pipeline/writing_tools_edits.h"

#include <algorithm>
#include <chrono>

namespace velkarion::pipeline {

std::optional<InputSelection> trimmedSelection(const QString &text, int selectionStart,
    int selectionEnd, bool composing)
{
    const int from = std::min(selectionStart, selectionEnd);
    const int to = std::max(selectionStart, selectionEnd);
    if (composing || from == to || from < 0 || to > text.size())
        return std::nullopt;
    int start = from;
    int end = to;
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    if (start == end)
        return std::nullopt;
    return InputSelection { text.mid(start, end - start), start };
}

AuthorInput withTerm(const AuthorInput &input, const QString &term)
{
    AuthorInput result = input;
    if (!result.protectedTerms.contains(term))
        result.protectedTerms.append(term);
    return result;
}

QString NoteIdSource::make(qint64 microsSinceEpoch, int counter)
{
    return QString::number(microsSinceEpoch) + QLatin1Char('-') + QString::number(counter);
}

QString NoteIdSource::next()
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return make(micros.count(), m_counter++);
}

AuthorNote newNote(const QString &id, const std::optional<InputSelection> &selection)
{
    AuthorNote note;
    note.id = id;
    if (selection) {
        note.spanText = selection->text;
        note.start = selection->start;
    }
    return note;
}

AuthorInput withNote(const AuthorInput &input, const AuthorNote &note)
{
    AuthorInput result = input;
    result.authorNotes.append(note);
    return result;
}

qsizetype noteIndexOf(const AuthorInput &input, const QString &key)
{
    for (qsizetype i = 0; i < input.authorNotes.size(); ++i)
        if (noteKey(input.authorNotes.at(i), i) == key)
            return i;
    return -1;
}

AuthorInput relinked(const AuthorInput &input, const QString &key, const InputSelection &selection)
{
    AuthorInput result = input;
    const qsizetype index = noteIndexOf(result, key);
    if (index < 0)
        return result;
    AuthorNote &note = result.authorNotes[index];
    note.spanText = selection.text;
    note.start = selection.start;
    note.detached = false;
    return result;
}

AuthorInput withMeaning(const AuthorInput &input, const QString &key, const QString &meaning)
{
    AuthorInput result = input;
    const qsizetype index = noteIndexOf(result, key);
    if (index >= 0)
        result.authorNotes[index].meaning = meaning;
    return result;
}

std::optional<Deletion> deleteItem(const AuthorInput &input, const QString &key,
    const QString &inputText)
{
    AuthorInput after = input;
    const qsizetype note = noteIndexOf(input, key);
    if (note >= 0) {
        after.authorNotes.removeAt(note);
    } else {
        const auto term = std::find_if(input.protectedTerms.cbegin(), input.protectedTerms.cend(),
            [&key](const QString &t) { return termKey(t) == key; });
        if (term == input.protectedTerms.cend())
            return std::nullopt;
        after.protectedTerms.removeAt(term - input.protectedTerms.cbegin());
    }
    return Deletion { after, UndoMemory { input, inputText } };
}

AuthorInput withoutBlankNotes(const AuthorInput &input)
{
    AuthorInput result = input;
    result.authorNotes.removeIf(
        [](const AuthorNote &note) { return note.meaning.trimmed().isEmpty(); });
    return result;
}

QList<HighlightRange> rangesOf(const QList<HighlightRange> &ranges, const QString &key)
{
    QList<HighlightRange> own;
    for (const HighlightRange &range : ranges)
        if (range.key == key)
            own.append(range);
    std::stable_sort(own.begin(), own.end(),
        [](const HighlightRange &a, const HighlightRange &b) { return a.start < b.start; });
    return own;
}

std::optional<HighlightRange> nextOccurrence(const QList<HighlightRange> &ranges,
    const QString &key, int selectionStart)
{
    const QList<HighlightRange> own = rangesOf(ranges, key);
    if (own.isEmpty())
        return std::nullopt;
    for (const HighlightRange &range : own)
        if (range.start > selectionStart)
            return range;
    return own.first();
}

std::optional<QString> keyAtSelection(const QList<HighlightRange> &ranges, int selectionStart,
    int selectionEnd, const QString &selectedKey)
{
    const int from = std::min(selectionStart, selectionEnd);
    const int to = std::max(selectionStart, selectionEnd);
    std::optional<QString> first;
    for (const HighlightRange &range : ranges) {
        if (from < range.start || to > range.end)
            continue;
        if (range.key == selectedKey)
            return selectedKey;
        if (!first)
            first = range.key;
    }
    return first;
}

} // namespace velkarion::pipeline
