/*
 * Implements the lock with LockFileEx() on one byte of the file. A handle is stored only once its
 * lock is held, so m_handle and m_locked change together.
 */
#include "engines/file_lock.h"

#include <windows.h>

namespace velkarion::engines {

FileLock::FileLock(QString path)
    : m_path(std::move(path))
{
}

FileLock::~FileLock() { unlock(); }

bool FileLock::tryLock(Mode mode)
{
    if (m_locked && m_mode == mode)
        return true;
    // A change of mode gives up the old lock first; if the new one is refused, nothing is held.
    unlock();
    // Sharing read and write lets other holders open the file too, so a conflict shows at
    // LockFileEx().
    const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(m_path.utf16()),
                                      GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED at{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!::LockFileEx(file, flags, 0, 1, 0, &at)) {
        ::CloseHandle(file);
        return false;
    }
    m_handle = reinterpret_cast<qintptr>(file);
    m_locked = true;
    m_mode = mode;
    return true;
}

void FileLock::unlock()
{
    if (m_handle != -1) {
        const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
        // Must name the same range as tryLock(): one byte at offset 0.
        OVERLAPPED at{};
        ::UnlockFileEx(file, 0, 1, 0, &at);
        ::CloseHandle(file);
        m_handle = -1;
    }
    m_locked = false;
}

} // namespace velkarion::engines
