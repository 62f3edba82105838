#pragma once

// The platform's file operations the storage and the downloads need beyond Qt. Failures throw
// FileSystemError carrying the operating system's error number.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace velkarion::provisioning {

// What identifies a file's content without reading it. Times are microseconds since the Unix
// epoch; `changed` is the status-change time on Linux, the creation time on Windows.
struct FileStamp
{
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;

    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file `path` names (links followed); nullopt when nothing is there.
std::optional<FileStamp> fileStamp(const QString &path);

// The length of the download's partial file at `path`, 0 when nothing usable is there. Only a
// regular file with no other name counts: a symbolic link (to anything), a file with more hard
// links or a special file counts as none, and PartialFileWriter then replaces it. No link is
// followed.
qint64 partialFileLength(const QString &path);

// True when `path` itself is a symbolic link (or, on Windows, any reparse point: junctions too).
// False when nothing is there.
bool isSymbolicLink(const QString &path);

// `path` with every symbolic link resolved; empty when it cannot be resolved.
QString resolvedPath(const QString &path);

// An exclusive lock on a whole file, held until destruction. acquire() blocks while another
// process holds it: call it off the UI thread.
class FileLock final
{
public:
    static std::unique_ptr<FileLock> acquire(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    FileLock() = default;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// A download's partial file, written through a buffer of `bufferBytes` that reaches the
// operating system whenever it fills, on flush() and on close(). Keep the buffer small enough to
// stay in the CPU cache: the kernel then copies bytes that were just written to it.
//
// Bytes only ever go into a regular file that has no other name: a link at `path` could lead out
// of the data folder, a second hard link would share the bytes. What partialFileLength() counts
// as none is replaced by a new file when starting over (the name goes, never what it led to),
// and refused (FileSystemError) when appending.
class PartialFileWriter final
{
public:
    // Opens for appending, or empties the file when `append` is false; creates it when missing.
    PartialFileWriter(const QString &path, bool append, qint64 bufferBytes);
    ~PartialFileWriter();
    PartialFileWriter(const PartialFileWriter &) = delete;
    PartialFileWriter &operator=(const PartialFileWriter &) = delete;

    // Room for `size` more bytes, to be committed by commit(); saves a copy per chunk.
    char *reserve(qint64 size);
    void commit(qint64 size);
    void append(const char *data, qint64 size);
    void flush();
    // Flushes and closes; a second call does nothing.
    void close();

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QByteArray m_buffer;
    qint64 m_used = 0;
    qint64 m_bufferBytes = 0;
    QString m_path;
};

// The per-user folder for files shared by every build on this computer:
// %LOCALAPPDATA%\Velkarion on Windows, $XDG_DATA_HOME/Velkarion on Linux. Empty when unknown.
QString perUserSharedFolder();

// Moves `from` onto `to`, replacing it.
void renameFile(const QString &from, const QString &to);

// Writes `bytes` to `path` and pushes them to the disk.
void writeFileFlushed(const QString &path, const QByteArray &bytes);

} // namespace velkarion::provisioning
