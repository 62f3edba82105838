#include "engines/private_file.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkarion::engines {

std::optional<QByteArray> readPrivateFile(const QString &path, qint64 maxBytes)
{
    // The checks look at the opened file itself, so it cannot be swapped between check and read;
    // O_NONBLOCK keeps a FIFO planted there from stalling the open.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> contents;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        QByteArray bytes(maxBytes, Qt::Uninitialized);
        qint64 size = 0;
        while (size < maxBytes) {
            const ssize_t got = ::read(fd, bytes.data() + size, size_t(maxBytes - size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got < 0)
                    size = -1;
                break;
            }
            size += got;
        }
        if (size >= 0) {
            bytes.truncate(size);
            contents = bytes;
        }
    }
    ::close(fd);
    return contents;
}

} // namespace velkarion::engines
