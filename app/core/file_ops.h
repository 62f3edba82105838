#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace velkarion::core {

// Platform file operations that Qt does not offer. Each returns false and sets `error` on failure.

// Pushes the file's written data to the disk (fsync), not merely to the operating system.
bool syncToDisk(QFileDevice &file, QString *error);

// Moves `from` onto `to` in one step, replacing `to` when it exists.
bool replaceFile(const QString &from, const QString &to, QString *error);

// Reads a whole regular file of at most `maxBytes`, following symbolic links. Sets `missing`
// (and returns false) only when nothing at all is at the path; a link to nothing, anything but a
// regular file (a FIFO, a device) and a larger file fail with `error`. Never blocks on a FIFO.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *contents, bool *missing,
                     QString *error);

// Appends `line` (ending in a line feed) to the file in a single write and pushes it to the disk;
// a missing file is created readable by the owner alone. When the file's last byte is not a line
// feed (a line cut short by a crash), a line feed goes first, so the new line never continues a
// broken one. Only a regular file is appended to.
bool appendLine(const QString &path, const QByteArray &line, QString *error);

} // namespace velkarion::core

namespace velkarion::core {

// The platform's per-user folder for this program's data; empty when it cannot be determined.
QString perUserDataFolder();

} // namespace velkarion::core
