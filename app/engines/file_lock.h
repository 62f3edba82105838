#pragma once

#include <QString>

namespace velkarion::engines {

// An advisory lock on a file, shared between the processes of one user. The system drops it
// when its holder ends, however it ends, so a crashed process never leaves it behind. Never
// blocks: a lock that is taken is reported, not waited for.
class FileLock
{
public:
    enum class Mode { Shared, Exclusive };

    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // True when this object now holds the lock in `mode` (also when it already did). Creates the
    // file when missing. False when another holder is in the way or the file cannot be opened.
    bool tryLock(Mode mode);
    void unlock();
    bool isLocked() const { return m_locked; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    qintptr m_handle = -1;
    bool m_locked = false;
    Mode m_mode = Mode::Exclusive;
};

} // namespace velkarion::engines
