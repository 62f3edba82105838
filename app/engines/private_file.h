#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velkarion::engines {

// The first `maxBytes` of a file that is a regular file (not a link) of the current user which
// no one else may read; nullopt for anything else or when it cannot be read.
std::optional<QByteArray> readPrivateFile(const QString &path, qint64 maxBytes);

} // namespace velkarion::engines
