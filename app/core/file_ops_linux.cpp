#include "core/file_ops.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkarion::core {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A rename is durable only once the folder entry itself reached the disk; best effort.
void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool syncToDisk(QFileDevice &file, QString *error)
{
    if (!file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        if (error)
            *error = systemError();
        return false;
    }
    return true;
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error)
            *error = systemError();
        return false;
    }
    syncFolderOf(to);
    return true;
}

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *contents, bool *missing,
                     QString *error)
{
    *missing = false;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO planted at the path fails its check instead of stalling here.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int openError = errno;
        struct stat link {};
        if (openError == ENOENT && ::lstat(name.constData(), &link) != 0) {
            *missing = true;
        } else if (openError == ENOENT) {
            *error = QStringLiteral("it is a symbolic link to a file that does not exist");
        } else {
            errno = openError;
            *error = systemError();
        }
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok)
        *error = systemError();
    else if (!S_ISREG(info.st_mode))
        ok = false, *error = QStringLiteral("it is not a regular file");
    else if (info.st_size > maxBytes)
        ok = false, *error = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
    if (ok) {
        // One byte more than allowed tells a file that grew since fstat from one that fits.
        QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
        qint64 size = 0;
        while (ok && size <= maxBytes) {
            const ssize_t got = ::read(fd, bytes.data() + size, size_t(maxBytes + 1 - size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ok = false, *error = systemError();
            if (got <= 0)
                break;
            size += got;
        }
        if (ok && size > maxBytes)
            ok = false, *error = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
        if (ok) {
            bytes.truncate(size);
            *contents = std::move(bytes);
        }
    }
    ::close(fd);
    return ok;
}

bool appendLine(const QString &path, const QByteArray &line, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO planted at the path fails the check below instead of stalling here.
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = systemError();
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok)
        *error = systemError();
    else if (!S_ISREG(info.st_mode))
        ok = false, *error = QStringLiteral("it is not a regular file");
    QByteArray bytes = line;
    if (ok && info.st_size > 0) {
        char last = 0;
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
            bytes.prepend('\n');
    }
    // One write() in every ordinary case; a short one (a full disk) is continued, and what is left
    // after a failure is a broken last line, which the next append steps over.
    qint64 done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            ok = false, *error = wrote < 0 ? systemError() : QStringLiteral("nothing was written");
        else
            done += wrote;
    }
    if (ok && ::fsync(fd) != 0)
        ok = false, *error = systemError();
    ::close(fd);
    return ok;
}

} // namespace velkarion::core

namespace velkarion::core {

QString perUserDataFolder()
{
    // XDG base directories: a relative XDG_DATA_HOME is invalid and must be ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QFileInfo(base).isAbsolute()) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.local/share");
    }
    return base + QStringLiteral("/velkarion");
}

} // namespace velkarion::core
