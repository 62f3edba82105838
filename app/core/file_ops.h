#pragma once

#include <QString>

class QFileDevice;

namespace velkarion::core {

// Platform file operations that Qt does not offer. Each returns false and sets `error` on failure.

// Pushes the file's written data to the disk (fsync), not merely to the operating system.
bool syncToDisk(QFileDevice &file, QString *error);

// Moves `from` onto `to` in one step, replacing `to` when it exists.
bool replaceFile(const QString &from, const QString &to, QString *error);

} // namespace velkarion::core

namespace velkarion::core {

// The platform's per-user folder for this program's data; empty when it cannot be determined.
QString perUserDataFolder();

} // namespace velkarion::core
