/*
 * Tallies request records from a folder of daily .jsonl files and formats the result as a text
 * table or as JSON. summarizeRecords picks the files by the day in their names, decodes them line
 * by line and hands the accepted records to countRecord, which adds their lanes to rows keyed by
 * model tag and prompt version. Lines that are not request records are counted and skipped, while
 * a file that cannot be read ends the whole summary with an exception. Both formatters work from
 * the finished summary alone.
 */
#include "records_summary.h"

#include "core/errors.h"
#include "core/expand_home.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace velkarion::cli {

using core::Json;

namespace {

QString textOf(const Json &object, const char *key)
{
    // The JSON library's value() throws on anything but an object, so other types are turned into
    // an empty text first.
    if (!object.is_object())
        return {};
    return core::stringValue(object.value(key, Json())).value_or(QString());
}

// The UTC day a record's request started on.
std::optional<QDate> dayOf(const Json &record)
{
    // The first ten characters of a timestamp such as "2024-03-05T10:20:30Z" are its date; a
    // record without a text there has no day.
    return parseDay(textOf(record, "ts").left(10));
}

void countRecord(const Json &record, QMap<std::pair<QString, QString>, RecordsRow> &rows,
    RecordsSummary &summary)
{
    // Counted before the lanes are looked at, so a request with a missing or malformed lane list
    // still adds to the total.
    ++summary.requests;
    const Json lanes = record.value("lanes", Json::array());
    if (!lanes.is_array())
        return;
    const QString applied = textOf(record, "applied_lane");
    const QString requestVersion = textOf(record, "prompt_version");
    for (const Json &lane : lanes) {
        if (!lane.is_object())
            continue;
        ++summary.lanes;
        // A lane's own prompt version wins; the request's version is the fallback.
        QString version = textOf(lane, "prompt_version");
        if (version.isEmpty())
            version = requestVersion;
        const std::pair<QString, QString> key { textOf(lane, "model_tag"), version };
        RecordsRow &row = rows[key];
        // The labels are stored in the row as well as in the key, because rows.values() later
        // drops the keys.
        row.modelTag = key.first;
        row.promptVersion = key.second;
        ++row.lanes;
        const QString rating = textOf(lane, "rating");
        if (rating == QLatin1String("up"))
            ++row.up;
        else if (rating == QLatin1String("down"))
            ++row.down;
        // Without the emptiness test, a lane that has no name would match a request in which no
        // lane was applied.
        if (!applied.isEmpty() && textOf(lane, "lane") == applied)
            ++row.applied;
    }
}

QString damagedNote(const RecordsSummary &summary)
{
    if (summary.damagedLines == 0)
        return {};
    return QStringLiteral("\n%1 %2 not a request record and skipped.\n")
        .arg(summary.damagedLines)
        .arg(summary.damagedLines == 1 ? QStringLiteral("line was") : QStringLiteral("lines were"));
}

} // namespace

std::optional<QDate> parseDay(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern fixes the shape and QDate the calendar: "2024-02-30" matches the pattern but is
    // no valid day, so it gives no value.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

RecordsSummary summarizeRecords(const QString &folder, const std::optional<QDate> &since)
{
    RecordsSummary summary;
    summary.folder = folder;
    summary.since = since;
    QMap<std::pair<QString, QString>, RecordsRow> rows;

    // A folder that does not exist yields an empty list, and so a summary with no requests instead
    // of an error.
    const QStringList names
        = QDir(folder).entryList({ QStringLiteral("*.jsonl") }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // Six characters are the length of ".jsonl", so "2024-03-05.jsonl" leaves "2024-03-05".
        // Files with any other kind of name are passed over, and those before the limit are not
        // even opened.
        const std::optional<QDate> fileDay = parseDay(name.chopped(6));
        if (!fileDay || (since && *fileDay < *since))
            continue;
        const QString path = core::joinPath(folder, name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw core::IoError(
                QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty())
                continue;
            const std::optional<Json> record = core::decodeJson(line);
            // Damage is judged before the date limit, so such a line is counted whatever its day.
            // The order of the tests matters too: the record may be dereferenced once it is known
            // to hold a value.
            if (!record || !record->is_object() || textOf(*record, "kind") != QLatin1String("request")) {
                ++summary.damagedLines;
                continue;
            }
            const std::optional<QDate> day = dayOf(*record);
            // A record whose day cannot be read is left out when there is a limit, but counted
            // when there is none.
            if (since && (!day || *day < *since))
                continue;
            countRecord(*record, rows, summary);
        }
        // A read error can end the loop just as the end of the file does, so it has to be told
        // apart here or a partial count would pass as complete.
        if (file.error() != QFileDevice::NoError)
            throw core::IoError(
                QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    }
    // The map keeps its keys sorted, so rows come out by model tag, then by prompt version.
    summary.rows = rows.values();
    return summary;
}

QString recordsTable(const RecordsSummary &summary)
{
    const QString since = summary.since
        ? QStringLiteral(" since %1").arg(summary.since->toString(Qt::ISODate))
        : QString();
    if (summary.requests == 0)
        return QStringLiteral("No request records%1 in %2\n").arg(since, summary.folder)
            + damagedNote(summary);

    // The folder goes in with the last arg() call, which fills its places in one pass, so a "%1"
    // inside a folder name stays as it is.
    QString out = QStringLiteral("%1 %2, %3 %4%5 in %6\n\n")
                      .arg(summary.requests)
                      .arg(summary.requests == 1 ? QStringLiteral("request")
                                                 : QStringLiteral("requests"))
                      .arg(summary.lanes)
                      .arg(summary.lanes == 1 ? QStringLiteral("lane") : QStringLiteral("lanes"),
                          since, summary.folder);

    QList<QStringList> cells { { QStringLiteral("MODEL TAG"), QStringLiteral("PROMPT VERSION"),
        QStringLiteral("LANES"), QStringLiteral("UP"), QStringLiteral("DOWN"),
        QStringLiteral("APPLIED") } };
    for (const RecordsRow &row : summary.rows) {
        cells.append({ row.modelTag, row.promptVersion, QString::number(row.lanes),
            QString::number(row.up), QString::number(row.down), QString::number(row.applied) });
    }
    // The heading is the first line of cells, so it counts towards the widths: LANES is at least 5
    // wide, and a count of 12 there becomes "   12".
    QList<qsizetype> widths(cells.constFirst().size(), 0);
    for (const QStringList &line : cells) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    for (const QStringList &line : cells) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Names read from the left, counts line up on the right.
            text += i < 2 ? line[i].leftJustified(widths[i]) : line[i].rightJustified(widths[i]);
            if (i + 1 < line.size())
                text += QStringLiteral("  ");
        }
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out += text + QLatin1Char('\n');
    }
    return out + damagedNote(summary);
}

Json recordsJson(const RecordsSummary &summary)
{
    // Starts as an array so that a summary without rows gives [] and not null.
    Json models = Json::array();
    for (const RecordsRow &row : summary.rows) {
        Json item = Json::object();
        item["model_tag"] = core::toStd(row.modelTag);
        item["prompt_version"] = core::toStd(row.promptVersion);
        item["lanes"] = row.lanes;
        item["up"] = row.up;
        item["down"] = row.down;
        item["applied"] = row.applied;
        models.push_back(std::move(item));
    }
    Json out = Json::object();
    out["folder"] = core::toStd(summary.folder);
    // The key is present even without a limit, with null as its value.
    out["since"] = summary.since ? Json(core::toStd(summary.since->toString(Qt::ISODate)))
                                 : Json(nullptr);
    out["requests"] = summary.requests;
    out["lanes"] = summary.lanes;
    out["damaged_lines"] = summary.damagedLines;
    out["models"] = std::move(models);
    return out;
}

} // namespace velkarion::cli
