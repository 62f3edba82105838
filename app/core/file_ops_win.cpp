#include "core/file_ops.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <windows.h>

#include <io.h>

namespace velkarion::core {

namespace {

QString lastError()
{
    return QStringLiteral("Windows error %1").arg(::GetLastError());
}

} // namespace

bool syncToDisk(QFileDevice &file, QString *error)
{
    if (!file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE || !::FlushFileBuffers(handle)) {
        if (error)
            *error = lastError();
        return false;
    }
    return true;
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    const auto *source = reinterpret_cast<const wchar_t *>(from.utf16());
    const auto *target = reinterpret_cast<const wchar_t *>(to.utf16());
    if (!::MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (error)
            *error = lastError();
        return false;
    }
    return true;
}

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *contents, bool *missing,
                     QString *error)
{
    *missing = false;
    const QFileInfo info(path);
    if (!info.exists()) {
        if (info.isSymLink())
            *error = QStringLiteral("it is a symbolic link to a file that does not exist");
        else
            *missing = true;
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("it is not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    if (bytes.size() > maxBytes) {
        *error = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
        return false;
    }
    *contents = std::move(bytes);
    return true;
}

} // namespace velkarion::core

namespace velkarion::core {

QString perUserDataFolder()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    if (appData.isEmpty())
        return {};
    return appData + QStringLiteral("\\velkarion.velkarion\\Velkarion Release");
}

} // namespace velkarion::core
