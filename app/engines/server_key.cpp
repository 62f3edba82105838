/*
 * Creates the key for this process's local servers and, on request, agrees on one with other
 * processes through a file guarded by a lock. shareServerKey() drives the exchange:
 * joinSharedKey() writes or reads the file under the lock, and only a success replaces the key in
 * processKey(), the store that serverKey() reads too. The lock is then kept in a static, which
 * tells later processes that the file's key is in use.
 */
#include "engines/server_key.h"

#include "core/data_folder.h"
#include "core/errors.h"
#include "engines/file_lock.h"
#include "engines/private_file.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>

#include <openssl/rand.h>

namespace velkarion::engines {

namespace {

constexpr qsizetype kKeyLength = 64;
constexpr qint64 kLockPatienceMs = 2000;

// Turns 32 random bytes into 64 hex digits, the length isWellFormed() asks for. A failing random
// source throws, so no predictable key is ever returned.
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

// Holds the key for the whole process; empty means that none has been made or adopted yet.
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
    // Room for the key, its line break and one byte more, so a longer file fails the length check
    // instead of being cut down to something that looks like a key.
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

std::optional<QString> joinSharedKey(FileLock &lock, const QString &keyPath, const QString &fresh)
{
    // The lock is only ever held exclusively for the moment of a write, so a short wait suffices.
    QElapsedTimer waiting;
    waiting.start();
    for (;;) {
        if (lock.tryLock(FileLock::Mode::Exclusive)) {
            // No process uses the file's key: a key left by an earlier run is not reused.
            try {
                writeServerKeyFile(keyPath, fresh);
            } catch (...) {
                lock.unlock();
                throw;
            }
        }
        // After a write this asks for shared mode, which lets other processes join. A process
        // refused the exclusive lock comes straight here and takes the key already in the file.
        if (lock.tryLock(FileLock::Mode::Shared))
            break;
        if (waiting.elapsed() > kLockPatienceMs) {
            lock.unlock();
            return std::nullopt;
        }
        QThread::msleep(5);
    }
    std::optional<QString> key = readServerKeyFile(keyPath);
    if (!key)
        lock.unlock();
    return key;
}

bool shareServerKey(const core::DataFolder &folder, QString *error)
{
    static std::unique_ptr<FileLock> held;
    QString &current = processKey();
    auto lock = std::make_unique<FileLock>(folder.path(QString::fromLatin1(kServerKeyLockFile)));
    std::optional<QString> key;
    try {
        // A key already handed to servers can only be shared by writing it, not by adopting another.
        const QString fresh = current.isEmpty() ? makeServerKey() : current;
        key = joinSharedKey(*lock, folder.path(QString::fromLatin1(kServerKeyFile)), fresh);
    } catch (const std::exception &failure) {
        if (error)
            *error = core::errorText(failure);
        return false;
    }
    // Without a key in use, whatever well-formed key the file holds is adopted. Otherwise the file
    // must hold that very key.
    if (!key || (!current.isEmpty() && *key != current)) {
        if (error)
            *error = key ? QStringLiteral("This process's servers already use a key of their own")
                         : QStringLiteral("The shared key file is missing, busy or not private to this user");
        return false;
    }
    current = *key;
    held = std::move(lock);
    return true;
}

} // namespace velkarion::engines
