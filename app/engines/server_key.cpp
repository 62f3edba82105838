#include "engines/server_key.h"

#include "core/app_log.h"
#include "core/data_folder.h"
#include "core/errors.h"
#include "engines/private_file.h"

#include <QCoreApplication>
#include <QFile>

#include <openssl/rand.h>

namespace velkarion::engines {

namespace {

constexpr qsizetype kKeyLength = 64;

QString makeServerKey()
{
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw core::StateError(QStringLiteral("No secure random source is available"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

bool isWellFormed(const QByteArray &key)
{
    if (key.size() != kKeyLength)
        return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

QString &processKey()
{
    static QString key;
    return key;
}

} // namespace

const QString &serverKey()
{
    QString &key = processKey();
    if (key.isEmpty())
        key = makeServerKey();
    return key;
}

std::optional<QString> readServerKeyFile(const QString &path)
{
    const std::optional<QByteArray> bytes = readPrivateFile(path, kKeyLength + 2);
    if (!bytes)
        return std::nullopt;
    QByteArray key = *bytes;
    if (key.endsWith('\n'))
        key.chop(1);
    if (!isWellFormed(key))
        return std::nullopt;
    return QString::fromLatin1(key);
}

void writeServerKeyFile(const QString &path, const QString &key)
{
    core::DataFolder::writeFileNow(path, key.toLatin1() + '\n', core::DataFolder::FileAccess::OwnerOnly);
}

void publishServerKey(const core::DataFolder &folder, const core::AppLog &log)
{
    try {
        writeServerKeyFile(folder.path(QString::fromLatin1(kServerKeyFile)), serverKey());
    } catch (const std::exception &error) {
        log.write(QStringLiteral("server key"), core::errorText(error));
    }
}

bool adoptServerKey(const core::DataFolder &folder)
{
    const std::optional<QString> key = readServerKeyFile(folder.path(QString::fromLatin1(kServerKeyFile)));
    if (!key)
        return false;
    QString &current = processKey();
    // Servers may already run with the key handed out; switching now would disown them.
    if (!current.isEmpty() && current != *key)
        throw core::StateError(QStringLiteral("The server key is already in use"));
    current = *key;
    return true;
}

bool shareServerKey(const core::DataFolder &folder)
{
    if (adoptServerKey(folder))
        return true;
    const QString path = folder.path(QString::fromLatin1(kServerKeyFile));
    const QString mine = path + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    try {
        writeServerKeyFile(mine, serverKey());
    } catch (const std::exception &) {
        return false;
    }
    // A rename that never replaces: of processes starting together, the first one's key wins.
    if (QFile::rename(mine, path))
        return true;
    QFile::remove(mine);
    // Nothing has used our own key yet, so it can still give way to the winner's.
    const std::optional<QString> key = readServerKeyFile(path);
    if (key)
        processKey() = *key;
    return key.has_value();
}

} // namespace velkarion::engines
