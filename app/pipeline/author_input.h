#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkarion::pipeline {

class EcmaRegex;
class EcmaSubject;

// What the author says a passage of the input means. Offsets are UTF-16 code units into the raw
// input; a whole-text note has an empty span and start -1.
struct AuthorNote
{
    QString id;
    QString meaning;
    QString spanText;
    int start = -1;
    bool detached = false;

    int end() const { return start + int(spanText.size()); }
    bool isWholeText() const { return spanText.isEmpty(); }
    bool operator==(const AuthorNote &) const = default;
};

// The author's steering of a request: protected spellings, notes and an extra instruction.
// Replaced as a whole on every change.
struct AuthorInput
{
    QStringList protectedTerms;
    QList<AuthorNote> authorNotes;
    QString editingRequest;

    // No terms, no notes and a blank editing request.
    bool isEmpty() const;
    bool operator==(const AuthorInput &) const = default;
};

// The pattern source that decides whether a protected term occurs: the term exactly, not inside a
// longer identifier.
QString termPattern(const QString &term);
// The compiled termPattern, from a cache keyed by term that is emptied once it holds more than
// 256 entries. Thread-safe.
EcmaRegex compiledTermPattern(const QString &term);
bool termOccursIn(const QString &term, const QString &text);
// The same for a text searched for many terms.
bool termOccursIn(const QString &term, const EcmaSubject &text);

// The author input one request uses: the terms found in the raw input, the attached notes with a
// meaning, the editing request as it is.
AuthorInput effectiveAuthorInput(const AuthorInput &committed, const QString &rawInput);

// {"protected_terms", "author_notes": [{"span_text", "meaning"}…] (attached notes only),
//  "editing_request" (trimmed)}.
core::Json authorInputJson(const AuthorInput &input);
// The anchored notes as [{"span_text", "meaning"}]; detached notes are left out.
core::Json authorNotesJson(const AuthorInput &input);

// Moves the notes' passages along an edit from oldText to newText; a passage the edit touches, or
// one that would become glued to a neighbouring word, is detached.
AuthorInput reanchorNotes(const AuthorInput &input, const QString &oldText, const QString &newText);

// The panel's key of a term ("term:" and the term) and of a note ("note:" and its id, or its
// index in the list when the id is empty).
QString termKey(const QString &term);
QString noteKey(const AuthorNote &note, qsizetype index);

// A stretch of the input that belongs to a term or a note, in UTF-16 code units.
struct HighlightRange
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString key;
    bool operator==(const HighlightRange &) const = default;
};
// Every occurrence of each protected term, then the passage of each attached note that still
// fits in the input.
QList<HighlightRange> highlightRanges(const AuthorInput &input, const QString &text);

// The record of the committed author input against the raw input; offsets are relative to the
// trimmed input.
core::Json guidanceSnapshot(const AuthorInput &committed, const QString &rawInput,
    const std::optional<QString> &inputHashAtGuidance);

} // namespace velkarion::pipeline
