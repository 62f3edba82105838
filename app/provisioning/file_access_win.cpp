#include "provisioning/catalog.h"
#include "provisioning/errors.h"
#include "provisioning/file_access.h"

#include <QDir>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace velkarion::provisioning {

namespace {

std::wstring native(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

[[noreturn]] void fail(const QString &what, const QString &path, DWORD error)
{
    throw FileSystemError(what + QStringLiteral(" ") + path
                              + QStringLiteral(": Windows error %1").arg(error),
                          int(error));
}

// FILETIME counts 100 ns steps since 1601-01-01.
qint64 micros(const FILETIME &time)
{
    const qint64 ticks = (qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return ticks / 10 - 11'644'473'600'000'000LL;
}

HANDLE openForWrite(const QString &path, DWORD disposition)
{
    return ::CreateFileW(native(path).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A regular file on a disk with no other name; reparse points (links, junctions), folders,
// devices and files with more hard links are not.
bool isLonePlainFile(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info))
        return false;
    return !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
        && info.nNumberOfLinks == 1;
}

// Opens the name itself: a reparse point is not followed.
HANDLE openPartial(const QString &path, DWORD access, DWORD disposition)
{
    return ::CreateFileW(native(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT
                             | FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
}

void writeAll(HANDLE handle, const char *data, qint64 size, const QString &path)
{
    while (size > 0) {
        const DWORD part = DWORD((std::min)(size, qint64(1) << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, data, part, &written, nullptr))
            fail(QStringLiteral("Cannot write"), path, ::GetLastError());
        data += written;
        size -= written;
    }
}

} // namespace

bool FileSystemError::isDiskFull() const noexcept
{
    return m_osError == ERROR_HANDLE_DISK_FULL || m_osError == ERROR_DISK_FULL;
}

ModelCatalogEntry runtimeArchiveEntry() { return windowsRuntimeArchiveEntry(); }

QString perUserSharedFolder()
{
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        return {};
    return QDir::fromNativeSeparators(base) + QStringLiteral("/Velkarion");
}

std::optional<FileStamp> fileStamp(const QString &path)
{
    const HANDLE handle = ::CreateFileW(native(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        fail(QStringLiteral("Cannot read the status of"), path, error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(handle, &info);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!ok)
        fail(QStringLiteral("Cannot read the status of"), path, error);
    const qint64 size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return FileStamp{size, micros(info.ftLastWriteTime), micros(info.ftCreationTime)};
}

qint64 partialFileLength(const QString &path)
{
    const HANDLE handle = openPartial(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    qint64 length = 0;
    LARGE_INTEGER size{};
    if (isLonePlainFile(handle) && ::GetFileSizeEx(handle, &size))
        length = size.QuadPart;
    ::CloseHandle(handle);
    return length;
}

bool isSymbolicLink(const QString &path)
{
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

QString resolvedPath(const QString &path)
{
    const HANDLE handle = ::CreateFileW(native(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    wchar_t buffer[32768];
    const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer, DWORD(std::size(buffer)),
                                                     FILE_NAME_NORMALIZED);
    ::CloseHandle(handle);
    if (length == 0 || length >= std::size(buffer))
        return {};
    QString result = QString::fromWCharArray(buffer, int(length));
    if (result.startsWith(QLatin1String("\\\\?\\UNC\\")))
        result = QStringLiteral("\\\\") + result.mid(8);
    else if (result.startsWith(QLatin1String("\\\\?\\")))
        result = result.mid(4);
    return QDir::fromNativeSeparators(result);
}

struct FileLock::Handle
{
    HANDLE handle = INVALID_HANDLE_VALUE;
};

std::unique_ptr<FileLock> FileLock::acquire(const QString &path)
{
    const HANDLE handle = ::CreateFileW(native(path).c_str(), FILE_APPEND_DATA | GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        fail(QStringLiteral("Cannot open"), path, ::GetLastError());
    OVERLAPPED overlapped{};
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &overlapped)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        fail(QStringLiteral("Cannot lock"), path, error);
    }
    std::unique_ptr<FileLock> lock(new FileLock);
    lock->m_handle = std::make_unique<Handle>(Handle{handle});
    return lock;
}

FileLock::~FileLock()
{
    if (m_handle && m_handle->handle != INVALID_HANDLE_VALUE) {
        OVERLAPPED overlapped{};
        ::UnlockFileEx(m_handle->handle, 0, MAXDWORD, MAXDWORD, &overlapped);
        ::CloseHandle(m_handle->handle);
    }
}

struct PartialFileWriter::Handle
{
    HANDLE handle = INVALID_HANDLE_VALUE;
};

PartialFileWriter::PartialFileWriter(const QString &path, bool append, qint64 bufferBytes)
    : m_handle(std::make_unique<Handle>())
    , m_bufferBytes(bufferBytes)
    , m_path(path)
{
    // Emptying waits for the checks: truncating a file with another name would empty that too.
    HANDLE handle = openPartial(path, GENERIC_WRITE, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE)
        fail(QStringLiteral("Cannot open"), path, ::GetLastError());
    if (!isLonePlainFile(handle)) {
        ::CloseHandle(handle);
        // Appending to a new file would put the bytes at the wrong offset.
        if (append)
            fail(QStringLiteral("Cannot append to"), path, ERROR_CANT_ACCESS_FILE);
        // Deletes the name, never what a link led to.
        if (!::DeleteFileW(native(path).c_str()))
            fail(QStringLiteral("Cannot replace"), path, ::GetLastError());
        handle = openPartial(path, GENERIC_WRITE, CREATE_NEW);
        if (handle == INVALID_HANDLE_VALUE)
            fail(QStringLiteral("Cannot open"), path, ::GetLastError());
    }
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(handle, zero, nullptr, append ? FILE_END : FILE_BEGIN)
        || (!append && !::SetEndOfFile(handle))) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        fail(QStringLiteral("Cannot write"), path, error);
    }
    m_handle->handle = handle;
    m_buffer.resize(bufferBytes);
}

PartialFileWriter::~PartialFileWriter()
{
    if (m_handle->handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_handle->handle);
}

char *PartialFileWriter::reserve(qint64 size)
{
    if (m_used + size > m_buffer.size())
        m_buffer.resize(m_used + size);
    return m_buffer.data() + m_used;
}

void PartialFileWriter::commit(qint64 size)
{
    m_used += size;
    if (m_used >= m_bufferBytes)
        flush();
}

void PartialFileWriter::append(const char *data, qint64 size)
{
    std::memcpy(reserve(size), data, size_t(size));
    commit(size);
}

void PartialFileWriter::flush()
{
    const qint64 used = std::exchange(m_used, 0);
    writeAll(m_handle->handle, m_buffer.constData(), used, m_path);
}

void PartialFileWriter::close()
{
    if (m_handle->handle == INVALID_HANDLE_VALUE)
        return;
    try {
        flush();
    } catch (...) {
        ::CloseHandle(std::exchange(m_handle->handle, INVALID_HANDLE_VALUE));
        throw;
    }
    if (!::CloseHandle(std::exchange(m_handle->handle, INVALID_HANDLE_VALUE)))
        fail(QStringLiteral("Cannot close"), m_path, ::GetLastError());
}

void renameFile(const QString &from, const QString &to)
{
    if (!::MoveFileExW(native(from).c_str(), native(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail(QStringLiteral("Cannot rename"), from, ::GetLastError());
}

void writeFileFlushed(const QString &path, const QByteArray &bytes)
{
    const HANDLE handle = openForWrite(path, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE)
        fail(QStringLiteral("Cannot open"), path, ::GetLastError());
    try {
        writeAll(handle, bytes.constData(), bytes.size(), path);
    } catch (...) {
        ::CloseHandle(handle);
        throw;
    }
    const bool flushed = ::FlushFileBuffers(handle);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!flushed)
        fail(QStringLiteral("Cannot write"), path, error);
}

} // namespace velkarion::provisioning
