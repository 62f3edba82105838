#include "pipeline/author_input.h"

#include "pipeline/ecma_regex.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace velkarion::pipeline {

using core::Json;
using core::toStd;

namespace {

constexpr qsizetype kTermCacheLimit = 256;

bool isWordAt(const QString &text, qsizetype position)
{
    return position >= 0 && position < text.size() && isAsciiWordChar(text.at(position).unicode());
}

} // namespace

bool AuthorInput::isEmpty() const
{
    return protectedTerms.isEmpty() && authorNotes.isEmpty() && editingRequest.trimmed().isEmpty();
}

QString termPattern(const QString &term)
{
    return QStringLiteral("(?<![A-Za-z0-9_])") + EcmaRegex::escape(term)
        + QStringLiteral("(?![A-Za-z0-9_])");
}

EcmaRegex compiledTermPattern(const QString &term)
{
    static QMutex mutex;
    static QHash<QString, EcmaRegex> cache;
    QMutexLocker lock(&mutex);
    if (const auto it = cache.constFind(term); it != cache.constEnd())
        return *it;
    if (cache.size() > kTermCacheLimit)
        cache.clear();
    return *cache.insert(term, EcmaRegex(termPattern(term)));
}

bool termOccursIn(const QString &term, const QString &text)
{
    return compiledTermPattern(term).test(text);
}

bool termOccursIn(const QString &term, const EcmaSubject &text)
{
    return compiledTermPattern(term).test(text);
}

AuthorInput effectiveAuthorInput(const AuthorInput &committed, const QString &rawInput)
{
    AuthorInput effective;
    const EcmaSubject input(rawInput);
    for (const QString &term : committed.protectedTerms)
        if (termOccursIn(term, input))
            effective.protectedTerms << term;
    for (const AuthorNote &note : committed.authorNotes)
        if (!note.detached && !note.meaning.trimmed().isEmpty())
            effective.authorNotes << note;
    effective.editingRequest = committed.editingRequest;
    return effective;
}

Json authorNotesJson(const AuthorInput &input)
{
    Json notes = Json::array();
    for (const AuthorNote &note : input.authorNotes) {
        if (note.detached)
            continue;
        Json entry = Json::object();
        entry["span_text"] = toStd(note.spanText);
        entry["meaning"] = toStd(note.meaning);
        notes.push_back(std::move(entry));
    }
    return notes;
}

Json authorInputJson(const AuthorInput &input)
{
    Json terms = Json::array();
    for (const QString &term : input.protectedTerms)
        terms.push_back(toStd(term));
    Json json = Json::object();
    json["protected_terms"] = std::move(terms);
    json["author_notes"] = authorNotesJson(input);
    json["editing_request"] = toStd(input.editingRequest.trimmed());
    return json;
}

AuthorInput reanchorNotes(const AuthorInput &input, const QString &oldText, const QString &newText)
{
    const qsizetype oldLength = oldText.size();
    const qsizetype newLength = newText.size();
    const qsizetype shortest = std::min(oldLength, newLength);
    qsizetype prefix = 0;
    while (prefix < shortest && oldText.at(prefix) == newText.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shortest - prefix
        && oldText.at(oldLength - 1 - suffix) == newText.at(newLength - 1 - suffix))
        ++suffix;
    const qsizetype changeEnd = oldLength - suffix; // the edit spans old [prefix, changeEnd)

    AuthorInput result = input;
    for (AuthorNote &note : result.authorNotes) {
        if (note.isWholeText() || note.detached)
            continue;
        if (note.start < 0) {
            note.detached = true;
            continue;
        }
        const qsizetype start = note.start;
        const qsizetype end = note.end();
        qsizetype newStart = start;
        if (prefix < end) {
            if (start < changeEnd) {
                note.detached = true;
                continue;
            }
            newStart = start + (newLength - oldLength);
        }
        const qsizetype newEnd = newStart + note.spanText.size();
        if ((!isWordAt(oldText, start - 1) && isWordAt(newText, newStart - 1))
            || (!isWordAt(oldText, end) && isWordAt(newText, newEnd))) {
            note.detached = true;
            continue;
        }
        note.start = int(newStart);
    }
    return result;
}

QString termKey(const QString &term)
{
    return QStringLiteral("term:") + term;
}

QString noteKey(const AuthorNote &note, qsizetype index)
{
    return QStringLiteral("note:") + (note.id.isEmpty() ? QString::number(index) : note.id);
}

QList<HighlightRange> highlightRanges(const AuthorInput &input, const QString &text)
{
    QList<HighlightRange> ranges;
    for (const QString &term : input.protectedTerms)
        for (const QRegularExpressionMatch &m : compiledTermPattern(term).matches(text))
            ranges.append(HighlightRange { m.capturedStart(0), m.capturedEnd(0), termKey(term) });
    for (qsizetype i = 0; i < input.authorNotes.size(); ++i) {
        const AuthorNote &note = input.authorNotes.at(i);
        if (note.detached || note.isWholeText() || note.start < 0 || note.end() > text.size())
            continue;
        ranges.append(HighlightRange { note.start, note.end(), noteKey(note, i) });
    }
    return ranges;
}

Json guidanceSnapshot(const AuthorInput &committed, const QString &rawInput,
    const std::optional<QString> &inputHashAtGuidance)
{
    qsizetype lead = 0;
    while (lead < rawInput.size() && rawInput.at(lead).isSpace())
        ++lead;
    const QString trimmed = rawInput.trimmed();
    const EcmaSubject trimmedSubject(trimmed);

    Json terms = Json::array();
    for (const QString &term : committed.protectedTerms) {
        Json entry = Json::object();
        entry["text"] = toStd(term);
        entry["applied"] = termOccursIn(term, trimmedSubject);
        terms.push_back(std::move(entry));
    }
    Json notes = Json::array();
    for (const AuthorNote &note : committed.authorNotes) {
        const bool span = !note.isWholeText();
        Json entry = Json::object();
        entry["id"] = note.id.isEmpty() ? Json(nullptr) : Json(toStd(note.id));
        entry["span_text"] = toStd(note.spanText);
        entry["meaning"] = toStd(note.meaning);
        entry["scope"] = span ? "span" : "whole_text";
        entry["start"] = span ? Json(note.start - lead) : Json(nullptr);
        entry["end"] = span ? Json(note.end() - lead) : Json(nullptr);
        entry["detached"] = note.detached;
        entry["applied"] = !note.detached && !note.meaning.trimmed().isEmpty();
        if (span) {
            const qsizetype at = note.start - lead;
            entry["span_matches"] = at >= 0 && at + note.spanText.size() <= trimmed.size()
                && QStringView(trimmed).mid(at, note.spanText.size()) == note.spanText;
        } else {
            entry["span_matches"] = nullptr;
        }
        notes.push_back(std::move(entry));
    }

    Json snapshot = Json::object();
    snapshot["origin_input_sha256"]
        = inputHashAtGuidance ? Json(toStd(*inputHashAtGuidance)) : Json(nullptr);
    snapshot["offset_unit"] = "utf16_code_units";
    snapshot["offset_source"] = "input";
    snapshot["protected_terms"] = std::move(terms);
    snapshot["author_notes"] = std::move(notes);
    snapshot["editing_request"] = toStd(committed.editingRequest.trimmed());
    return snapshot;
}

} // namespace velkarion::pipeline
