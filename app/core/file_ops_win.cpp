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

bool appendLine(const QString &path, const QByteArray &line, QString *error)
{
    const auto *name = reinterpret_cast<const wchar_t *>(path.utf16());
    // Append-only access: every write lands at the end of the file, as O_APPEND does.
    const HANDLE file = ::CreateFileW(name, FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = lastError();
        return false;
    }
    bool ok = ::GetFileType(file) == FILE_TYPE_DISK;
    if (!ok)
        *error = QStringLiteral("it is not a regular file");
    QByteArray bytes = line;
    LARGE_INTEGER size {};
    if (ok && ::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        OVERLAPPED at {};
        at.Offset = DWORD((size.QuadPart - 1) & 0xFFFFFFFF);
        at.OffsetHigh = DWORD((size.QuadPart - 1) >> 32);
        char last = 0;
        DWORD got = 0;
        if (::ReadFile(file, &last, 1, &got, &at) && got == 1 && last != '\n')
            bytes.prepend('\n');
    }
    DWORD wrote = 0;
    if (ok && (!::WriteFile(file, bytes.constData(), DWORD(bytes.size()), &wrote, nullptr)
               || wrote != DWORD(bytes.size())))
        ok = false, *error = lastError();
    if (ok && !::FlushFileBuffers(file))
        ok = false, *error = lastError();
    ::CloseHandle(file);
    return ok;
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
