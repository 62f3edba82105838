#include "core/data_folder.h"

#include "core/errors.h"
#include "core/expand_home.h"
#include "core/file_ops.h"
#include "core/time_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velkarion::core {

DataFolder::DataFolder(QString root)
    : m_root(std::move(root))
{
}

DataFolder DataFolder::open()
{
    QString root = qEnvironmentVariable("VELKARION_HOME");
    if (root.isEmpty())
        root = perUserDataFolder();
    if (root.isEmpty())
        throw IoError(QStringLiteral("Could not determine the data folder"));
    return openAt(root);
}

DataFolder DataFolder::openAt(const QString &root)
{
    if (!QDir().mkpath(root) || !QFileInfo(root).isDir())
        throw IoError(QStringLiteral("Could not create the data folder %1").arg(root));
    return DataFolder(root);
}

void DataFolder::settleLocation()
{
    if (!qEnvironmentVariableIsEmpty("VELKARION_HOME"))
        return;
    const QString folder = perUserDataFolder();
    if (!folder.isEmpty())
        qputenv("VELKARION_HOME", folder.toUtf8());
}

QString DataFolder::path(const QString &name) const { return joinPath(m_root, name); }
QString DataFolder::preferencesPath() const { return path(QStringLiteral("preferences.json")); }
QString DataFolder::configPath() const { return path(QStringLiteral("config.json")); }
QString DataFolder::logsPath() const { return path(QStringLiteral("logs")); }

Json DataFolder::readPreferences() const
{
    const QString file = preferencesPath();
    const std::optional<QByteArray> read = readFileNow(file);
    if (!read)
        return Json::object();
    const QByteArray &bytes = *read;
    if (!isValidUtf8(bytes))
        throw IoError(QStringLiteral("%1 is not valid UTF-8").arg(file));

    std::optional<Json> value = decodeJson(bytes);
    if (value && value->is_object())
        return std::move(*value);

    const QString aside = file + QStringLiteral(".damaged-") + QString::number(epochMillisNow());
    QString error;
    if (!replaceFile(file, aside, &error)) {
        // Starting with defaults would overwrite the user's file at the next write.
        throw IoError(QStringLiteral("Could not set aside damaged %1: %2").arg(file, error));
    }
    return Json::object();
}

std::optional<QByteArray> DataFolder::readFileNow(const QString &path)
{
    QByteArray bytes;
    bool missing = false;
    QString error;
    if (readRegularFile(path, kMaxFileBytes, &bytes, &missing, &error))
        return bytes;
    if (missing)
        return std::nullopt;
    throw IoError(QStringLiteral("Could not read %1: %2").arg(path, error));
}

namespace {

// Where a write to `path` lands: the file itself, or the end of its chain of symbolic links.
QString writeTarget(const QString &path)
{
    QString target = path;
    for (int hops = 0; QFileInfo(target).isSymLink(); ++hops) {
        if (hops == 40)
            throw IoError(QStringLiteral("Could not write %1: too many levels of symbolic links").arg(path));
        target = QFileInfo(target).symLinkTarget();
        if (!QFileInfo::exists(target))
            throw IoError(QStringLiteral("Could not write %1: it is a symbolic link to a file that does not exist").arg(path));
    }
    return target;
}

} // namespace

void DataFolder::writeJsonNow(const QString &path, const Json &value)
{
    writeFileNow(path, encodeJsonFile(value));
}

void DataFolder::writeFileNow(const QString &path, const QByteArray &bytes, FileAccess access)
{
    // A secret must never be sent wherever a planted link points.
    const QString target = access == FileAccess::OwnerOnly ? path : writeTarget(path);
    const QString temporary = target + QStringLiteral(".tmp");
    QFile out(temporary);
    QString error;
    bool ok = false;
    if (access == FileAccess::OwnerOnly) {
        // A leftover temporary file would keep its own, perhaps wider, permissions: only a file
        // this call creates is trusted with the contents.
        QFile::remove(temporary);
        ok = out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!ok)
        error = out.errorString();
    if (ok && out.write(bytes) != bytes.size()) {
        ok = false;
        error = out.errorString();
    }
    if (ok)
        ok = syncToDisk(out, &error);
    out.close();
    if (ok)
        ok = replaceFile(temporary, target, &error);
    if (!ok)
        throw IoError(QStringLiteral("Could not write %1: %2").arg(path, error));
}

QCoro::Task<void> DataFolder::writePreferences(Json preferences)
{
    return writeJson(preferencesPath(), std::move(preferences));
}

QCoro::Task<void> DataFolder::writeJson(QString path, Json value)
{
    // Every write runs to completion before this task yields, which is what keeps the queue in
    // order: no two writes can interleave on the single event loop.
    writeJsonNow(path, value);
    co_return;
}

QCoro::Task<void> DataFolder::drain() { co_return; }

} // namespace velkarion::core
