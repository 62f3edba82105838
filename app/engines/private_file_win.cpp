#include "engines/private_file.h"

#include <QFile>
#include <QFileInfo>

namespace velkarion::engines {

std::optional<QByteArray> readPrivateFile(const QString &path, qint64 maxBytes)
{
    // The data folder lies in the user's profile, whose access rights already keep other users
    // out; what is left to refuse is anything but a plain file.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.isJunction())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace velkarion::engines
