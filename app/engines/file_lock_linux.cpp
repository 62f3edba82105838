/*
 * Implements the lock with flock() on a descriptor that stays open while the lock is held. A first
 * attempt that finds the lock taken keeps the descriptor for the next try, while unlock() closes
 * it.
 */
#include "engines/file_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velkarion::engines {

FileLock::FileLock(QString path)
    : m_path(std::move(path))
{
}

FileLock::~FileLock()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

bool FileLock::tryLock(Mode mode)
{
    if (m_locked && m_mode == mode)
        return true;
    if (m_handle < 0) {
        // A flock belongs to the open file, so O_CLOEXEC keeps a started program from inheriting
        // it and holding the lock on. O_NOFOLLOW refuses a path that ends in a symbolic link.
        const int fd = ::open(QFile::encodeName(m_path).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        m_handle = fd;
    }
    if (::flock(int(m_handle), (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // A change of mode that fails may have dropped the lock held before.
        if (m_locked)
            unlock();
        return false;
    }
    m_locked = true;
    m_mode = mode;
    return true;
}

void FileLock::unlock()
{
    if (m_handle >= 0) {
        ::flock(int(m_handle), LOCK_UN);
        ::close(int(m_handle));
        m_handle = -1;
    }
    m_locked = false;
}

} // namespace velkarion::engines
