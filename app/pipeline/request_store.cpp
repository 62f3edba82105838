#include "pipeline/request_store.h"

#include "core/app_config.h"
#include "core/errors.h"
#include "core/expand_home.h"
#include "core/file_ops.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace velkarion::pipeline {

using core::Json;
using core::toStd;

namespace {

Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

} // namespace

Json finishedRecord(const RequestRecord &record, const QList<KeptLane> &lanes,
    const QString &appliedLane)
{
    Json kept = record;
    Json array = Json::array();
    for (const KeptLane &lane : lanes) {
        Json item = Json::object();
        item["lane"] = toStd(lane.laneId);
        item["model_tag"] = toStd(lane.modelTag);
        item["prompt_version"] = toStd(lane.promptVersion);
        item["text"] = toStd(lane.text);
        item["finish_reason"] = optionalText(lane.finishReason);
        item["error"] = optionalText(lane.error);
        item["total_ms"] = lane.totalMs;
        item["rating"] = toStd(lane.rating);
        array.push_back(std::move(item));
    }
    kept["lanes"] = std::move(array);
    kept["applied_lane"] = appliedLane.isEmpty() ? Json(nullptr) : Json(toStd(appliedLane));
    return kept;
}

bool mayKeepRecord(bool record, bool doNotLog, const QString &sourceApp,
    const QStringList &excludedApps)
{
    return record && !doNotLog
        && !core::isExcludedApp(excludedApps, sourceApp);
}

QString recordsFolder(const QString &dataRepo, const QString &dataFolderRoot)
{
    const QString expanded = core::expandHome(dataRepo);
    if (QFileInfo(expanded).isAbsolute())
        return expanded;
    return core::joinPath(dataFolderRoot, expanded);
}

QString recordFileName(const Json &record)
{
    const std::optional<QString> ts = core::stringValue(record.value("ts", Json()));
    return (ts ? ts->left(10) : QStringLiteral("undated")) + QStringLiteral(".jsonl");
}

void appendRecordNow(const QString &folder, const Json &record)
{
    if (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        // Records hold what the user wrote: a folder made for them is the user's alone.
        const bool made = QDir().mkpath(parent)
            && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Another process (the window, velkarion-cli) may have made it a moment ago.
        if (!made && !QFileInfo(folder).isDir())
            throw core::IoError(QStringLiteral("Could not create the folder %1").arg(folder));
    }
    const QString path = core::joinPath(folder, recordFileName(record));
    QString error;
    if (!core::appendLine(path, core::encodeJsonCompact(record) + '\n', &error))
        throw core::IoError(QStringLiteral("Could not write %1: %2").arg(path, error));
}

// Whether the last write failed; touched only by the store's one worker at a time.
struct RequestStore::Failing
{
    std::atomic<bool> failing { false };
};

RequestStore::RequestStore(QString folder, core::AppLog log)
    : m_folder(std::move(folder))
    , m_log(std::move(log))
    , m_failing(std::make_shared<Failing>())
{
    // One thread: the records reach the file in the order the requests ended.
    m_pool.setMaxThreadCount(1);
}

RequestStore::~RequestStore()
{
    m_pool.waitForDone();
}

void RequestStore::keep(Json record)
{
    m_pool.start(
        [folder = m_folder, log = m_log, failing = m_failing, record = std::move(record)] {
            try {
                appendRecordNow(folder, record);
                failing->failing = false;
            } catch (const std::exception &error) {
                // Once per spell of failures: every request would otherwise add the same line.
                if (!failing->failing.exchange(true))
                    log.write(QStringLiteral("records"),
                        core::errorText(error)
                            + QStringLiteral("; request records are not kept until the folder "
                                             "can be written"));
            }
        });
}

QCoro::Task<void> RequestStore::drain()
{
    QFuture<void> queued = QtConcurrent::run(&m_pool, [] {});
    co_await queued;
}

} // namespace velkarion::pipeline
