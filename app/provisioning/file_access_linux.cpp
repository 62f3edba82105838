#include "core/file_ops.h"
#include "provisioning/catalog.h"
#include "provisioning/errors.h"
#include "provisioning/file_access.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkarion::provisioning {

namespace {

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw FileSystemError(what + QStringLiteral(" ") + path + QStringLiteral(": ")
                              + QString::fromLocal8Bit(std::strerror(error)),
                          error);
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

qint64 micros(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000 + time.tv_nsec / 1'000;
}

int openRetrying(const QByteArray &path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isLoneRegularFile(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// Errors of an open without following links that mean "something else than a plain file is
// there": a symbolic link, a FIFO or socket (with O_NONBLOCK), a folder.
bool isNotAPlainFile(int error) { return error == ELOOP || error == ENXIO || error == EISDIR; }

} // namespace

bool FileSystemError::isDiskFull() const noexcept
{
    return m_osError == ENOSPC || m_osError == EDQUOT;
}

ModelCatalogEntry runtimeArchiveEntry() { return linuxRuntimeArchiveEntry(); }

QString perUserSharedFolder()
{
    // Beside the data folder, under the same XDG rule.
    const QString dataFolder = core::perUserDataFolder();
    return dataFolder.isEmpty() ? QString() : QFileInfo(dataFolder).path() + QStringLiteral("/Velkarion");
}

std::optional<FileStamp> fileStamp(const QString &path)
{
    struct stat status {};
    if (::stat(native(path).constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail(QStringLiteral("Cannot read the status of"), path, errno);
    }
    return FileStamp{qint64(status.st_size), micros(status.st_mtim), micros(status.st_ctim)};
}

qint64 partialFileLength(const QString &path)
{
    struct stat status {};
    if (::lstat(native(path).constData(), &status) != 0 || !isLoneRegularFile(status))
        return 0;
    return qint64(status.st_size);
}

bool isSymbolicLink(const QString &path)
{
    struct stat status {};
    if (::lstat(native(path).constData(), &status) != 0)
        return false;
    return S_ISLNK(status.st_mode);
}

QString resolvedPath(const QString &path)
{
    char *resolved = ::realpath(native(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString result = QFile::decodeName(resolved);
    std::free(resolved);
    return result;
}

struct FileLock::Handle
{
    int fd = -1;
};

std::unique_ptr<FileLock> FileLock::acquire(const QString &path)
{
    const int fd = openRetrying(native(path), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(QStringLiteral("Cannot open"), path, errno);
    int result;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        fail(QStringLiteral("Cannot lock"), path, error);
    }
    std::unique_ptr<FileLock> lock(new FileLock);
    lock->m_handle = std::make_unique<Handle>(Handle{fd});
    return lock;
}

FileLock::~FileLock()
{
    if (m_handle && m_handle->fd >= 0) {
        ::flock(m_handle->fd, LOCK_UN);
        ::close(m_handle->fd);
    }
}

struct PartialFileWriter::Handle
{
    int fd = -1;
};

PartialFileWriter::PartialFileWriter(const QString &path, bool append, qint64 bufferBytes)
    : m_handle(std::make_unique<Handle>())
    , m_bufferBytes(bufferBytes)
    , m_path(path)
{
    const QByteArray name = native(path);
    // O_NONBLOCK only keeps a FIFO at the name from blocking the open; a regular file ignores it.
    // Emptying waits for the checks: truncating a file with another name would empty that too.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK
                      | (append ? O_APPEND : 0);
    int fd = openRetrying(name, flags, 0644);
    if (fd < 0 && !isNotAPlainFile(errno))
        fail(QStringLiteral("Cannot open"), path, errno);
    if (fd >= 0) {
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            fail(QStringLiteral("Cannot read the status of"), path, error);
        }
        if (!isLoneRegularFile(status)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        // Appending to a new file would put the bytes at the wrong offset.
        if (append)
            fail(QStringLiteral("Cannot append to"), path, ELOOP);
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            fail(QStringLiteral("Cannot replace"), path, errno);
        fd = openRetrying(name, flags | O_EXCL, 0644);
        if (fd < 0)
            fail(QStringLiteral("Cannot open"), path, errno);
    }
    if (!append && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        fail(QStringLiteral("Cannot write"), path, error);
    }
    m_handle->fd = fd;
    m_buffer.resize(bufferBytes);
}

PartialFileWriter::~PartialFileWriter()
{
    if (m_handle->fd >= 0)
        ::close(m_handle->fd);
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
    const char *data = m_buffer.constData();
    qint64 left = m_used;
    while (left > 0) {
        const ssize_t written = ::write(m_handle->fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            // What did reach the file stays; the rest is dropped with the failed attempt.
            m_used = 0;
            fail(QStringLiteral("Cannot write"), m_path, error);
        }
        data += written;
        left -= written;
    }
    m_used = 0;
}

void PartialFileWriter::close()
{
    if (m_handle->fd < 0)
        return;
    try {
        flush();
    } catch (...) {
        ::close(m_handle->fd);
        m_handle->fd = -1;
        throw;
    }
    const int fd = std::exchange(m_handle->fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        fail(QStringLiteral("Cannot close"), m_path, errno);
}

void renameFile(const QString &from, const QString &to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        fail(QStringLiteral("Cannot rename"), from, errno);
}

void writeFileFlushed(const QString &path, const QByteArray &bytes)
{
    const int fd = openRetrying(native(path), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(QStringLiteral("Cannot open"), path, errno);
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            fail(QStringLiteral("Cannot write"), path, error);
        }
        data += written;
        left -= written;
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(QStringLiteral("Cannot write"), path, error);
    }
    ::close(fd);
}

} // namespace velkarion::provisioning
