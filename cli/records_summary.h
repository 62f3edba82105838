#pragma once

#include "core/json.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velkarion::cli {

// How one model tag with one prompt version did over the kept requests.
struct RecordsRow
{
    QString modelTag;
    QString promptVersion;
    int lanes = 0; // lane results, one per request it answered
    int up = 0;
    int down = 0;
    int applied = 0; // copied or pasted
};

struct RecordsSummary
{
    QString folder;
    std::optional<QDate> since;
    int requests = 0;
    int lanes = 0;
    int damagedLines = 0; // lines that are not a request record (a crash's broken line, an edit)
    QList<RecordsRow> rows; // by model tag, then prompt version
};

// "YYYY-MM-DD" as a date; nullopt for anything else.
std::optional<QDate> parseDay(const QString &text);

// Reads the per-day files ("YYYY-MM-DD.jsonl") of the records folder and counts the requests
// that started (UTC) on or after `since`. A missing folder has no records. Throws core::IoError
// when a file cannot be read.
RecordsSummary summarizeRecords(const QString &folder, const std::optional<QDate> &since);

// For a terminal: a heading line, then a table with a row per model tag and prompt version.
QString recordsTable(const RecordsSummary &summary);

// The same for programs.
core::Json recordsJson(const RecordsSummary &summary);

} // namespace velkarion::cli
