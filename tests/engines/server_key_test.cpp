#include "core/data_folder.h"
#include "core/errors.h"
#include "engines/file_lock.h"
#include "engines/server_key.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::engines;
using velkarion::test::readFile;
using velkarion::test::writeFile;

namespace {

constexpr char kKey[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

const QFileDevice::Permissions kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class ServerKeyFile : public ::testing::Test
{
protected:
    QString path(const QString &name = QString::fromLatin1(kServerKeyFile)) const
    {
        return home.filePath(name);
    }

    // A key file as someone may have left it.
    void place(const QByteArray &bytes, QFileDevice::Permissions permissions = kOwner) const
    {
        writeFile(path(), bytes);
        ASSERT_TRUE(QFile::setPermissions(path(), permissions));
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(ServerKeyFile, IsWrittenForTheOwnerAloneAndReadBack)
{
    // An older file open to everyone is replaced, not reused.
    place("old", kOwner | QFileDevice::ReadOther);
    writeServerKeyFile(path(), QString::fromLatin1(kKey));
    EXPECT_EQ(readFile(path()), QByteArray(kKey) + '\n');
    EXPECT_EQ(QFile::permissions(path()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), kOwner);
    EXPECT_EQ(readServerKeyFile(path()), QString::fromLatin1(kKey));

    // Written by hand without the line break it is still the key.
    place(kKey);
    EXPECT_EQ(readServerKeyFile(path()), QString::fromLatin1(kKey));
}

TEST_F(ServerKeyFile, MalformedOrExposedFilesAreIgnored)
{
    const QByteArray key(kKey);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QFileDevice::Permissions permissions = kOwner;
    };
    const Case cases[] = {
        { "empty", "" },
        { "short", key.left(63) + '\n' },
        { "long", key + "0\n" },
        { "upper case", key.toUpper() + '\n' },
        { "not hex", key.left(63) + "g\n" },
        { "two line breaks", key + "\n\n" },
        { "trailing space", key + " \n" },
        { "carriage return", key + "\r\n" },
        { "readable by the group", key + '\n', kOwner | QFileDevice::ReadGroup },
        { "readable by others", key + '\n', kOwner | QFileDevice::ReadOther },
        { "writable by others", key + '\n', kOwner | QFileDevice::WriteOther },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        place(c.bytes, c.permissions);
        EXPECT_EQ(readServerKeyFile(path()), std::nullopt);
    }

    EXPECT_EQ(readServerKeyFile(path(QStringLiteral("absent"))), std::nullopt);
    // A link to a good key file, and a folder in its place.
    place(key + '\n');
    ASSERT_TRUE(QFile::rename(path(), path(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), path()));
    EXPECT_EQ(readServerKeyFile(path()), std::nullopt);
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkpath(path()));
    EXPECT_EQ(readServerKeyFile(path()), std::nullopt);
}

// Each FileLock stands for one process of the data folder: flock keeps them apart as it keeps
// processes apart.
TEST_F(ServerKeyFile, ProcessesOfAFolderShareOneKeyUntilTheLastHasGone)
{
    const QString lockPath = path(QString::fromLatin1(kServerKeyLockFile));
    const QString keys[] = {
        QString(64, QLatin1Char('1')), QString(64, QLatin1Char('2')),
        QString(64, QLatin1Char('3')), QString(64, QLatin1Char('4')),
    };
    // A key an earlier run left behind is not reused by the first process.
    place(QByteArray(kKey) + '\n');
    FileLock first(lockPath);
    EXPECT_EQ(joinSharedKey(first, path(), keys[0]), keys[0]);
    EXPECT_EQ(readServerKeyFile(path()), keys[0]);

    // Those that come while it runs adopt its key, also after the first has gone.
    FileLock second(lockPath);
    EXPECT_EQ(joinSharedKey(second, path(), keys[1]), keys[0]);
    first.unlock();
    FileLock third(lockPath);
    EXPECT_EQ(joinSharedKey(third, path(), keys[2]), keys[0]);
    EXPECT_EQ(readServerKeyFile(path()), keys[0]);

    // Once no one uses it, the next process makes the key anew.
    second.unlock();
    third.unlock();
    FileLock fourth(lockPath);
    EXPECT_EQ(joinSharedKey(fourth, path(), keys[3]), keys[3]);
    EXPECT_EQ(readServerKeyFile(path()), keys[3]);
}

TEST_F(ServerKeyFile, AKeyThatCannotBeTrustedOrWrittenIsNotShared)
{
    const QString lockPath = path(QString::fromLatin1(kServerKeyLockFile));
    const QString fresh(64, QLatin1Char('5'));
    {
        // Others use a file someone has since opened to everyone: neither adopted nor replaced.
        FileLock others(lockPath);
        ASSERT_TRUE(others.tryLock(FileLock::Mode::Shared));
        place(QByteArray(kKey) + '\n', kOwner | QFileDevice::ReadOther);
        FileLock mine(lockPath);
        EXPECT_EQ(joinSharedKey(mine, path(), fresh), std::nullopt);
        EXPECT_FALSE(mine.isLocked());
        EXPECT_EQ(readFile(path()), QByteArray(kKey) + '\n');
    }
    // No one uses it, but the key cannot be written: the lock is not kept either.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral("/in-the-way")));
    FileLock mine(lockPath);
    EXPECT_THROW(joinSharedKey(mine, path(), fresh), core::IoError);
    EXPECT_FALSE(mine.isLocked());
    FileLock next(lockPath);
    EXPECT_TRUE(next.tryLock(FileLock::Mode::Exclusive));
}

TEST_F(ServerKeyFile, ThisProcessSharesItsKeyOnceAndNeverSwitchesIt)
{
    const core::DataFolder folder = core::DataFolder::openAt(home.path());
    QString error;
    ASSERT_TRUE(shareServerKey(folder, &error)) << error.toStdString();
    EXPECT_EQ(readServerKeyFile(path()), serverKey());
    const QString mine = serverKey();

    // Another folder whose processes already use another key: ours may be in use by servers,
    // so it is kept and not shared; the error shows neither key.
    QTemporaryDir otherHome;
    const core::DataFolder other = core::DataFolder::openAt(otherHome.path());
    writeServerKeyFile(other.path(QString::fromLatin1(kServerKeyFile)), QString::fromLatin1(kKey));
    FileLock others(other.path(QString::fromLatin1(kServerKeyLockFile)));
    ASSERT_TRUE(others.tryLock(FileLock::Mode::Shared));
    EXPECT_FALSE(shareServerKey(other, &error));
    EXPECT_EQ(serverKey(), mine);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(mine) || error.contains(QString::fromLatin1(kKey))) << error.toStdString();
}
