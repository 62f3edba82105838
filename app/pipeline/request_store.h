#pragma once

#include "core/app_log.h"
#include "core/json.h"
#include "pipeline/request_record.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace velkarion::pipeline {

// One lane of a finished request, as its kept record holds it.
struct KeptLane
{
    QString laneId;
    QString modelTag;
    QString promptVersion; // as the lane's rating is reported
    QString text; // the text shown at the end, edits included
    std::optional<QString> finishReason;
    std::optional<QString> error;
    qint64 totalMs = 0;
    QString rating;
};

// A finished request's record: the request record's members in their order, then "lanes" (display
// order; each with lane, model_tag, prompt_version, text, finish_reason, error, total_ms, rating)
// and "applied_lane" (the lane last copied or pasted; null when none was).
core::Json finishedRecord(const RequestRecord &record, const QList<KeptLane> &lanes,
    const QString &appliedLane);

// Whether a finished request may be kept: recording is on, the user did not ask for this request
// to stay unlogged, and its input did not come from an excluded application (core::isExcludedApp,
// the rule captures are refused by).
bool mayKeepRecord(bool record, bool doNotLog, const QString &sourceApp,
    const QStringList &excludedApps);

// The folder `data_repo` names: a leading "~" expanded, a relative path taken inside the data
// folder (a window's working folder is nothing the user chose).
QString recordsFolder(const QString &dataRepo, const QString &dataFolderRoot);

// The file of the day the record's `ts` (UTC) falls on: "YYYY-MM-DD.jsonl".
QString recordFileName(const core::Json &record);

// Appends the record as one line to its day's file in `folder`, creating the folder (owner-only)
// when missing. Throws core::IoError.
void appendRecordNow(const QString &folder, const core::Json &record);

// Keeps finished requests' records in the per-day files of one folder. The writes run in order on
// a worker thread, so the window never waits for the disk. A folder that cannot be written costs
// the records and one log entry, until a write succeeds again; never a request.
class RequestStore final
{
public:
    RequestStore(QString folder, core::AppLog log);
    // Waits for the writes already queued.
    ~RequestStore();
    RequestStore(const RequestStore &) = delete;
    RequestStore &operator=(const RequestStore &) = delete;

    const QString &folder() const { return m_folder; }

    // Queues the record's write and returns at once.
    void keep(core::Json record);
    // Completes when every write queued so far has ended.
    QCoro::Task<void> drain();

private:
    struct Failing;
    QString m_folder;
    core::AppLog m_log;
    std::shared_ptr<Failing> m_failing;
    QThreadPool m_pool;
};

} // namespace velkarion::pipeline
