#include "core/app_log.h"
#include "core/data_folder.h"
#include "core/errors.h"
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

TEST_F(ServerKeyFile, PublishedKeyIsThisRunsAndAdoptingAnotherLaterIsRefused)
{
    const core::DataFolder folder = core::DataFolder::openAt(home.path());
    const core::AppLog log = core::AppLog::openLog(folder.logsPath());
    publishServerKey(folder, log);
    EXPECT_EQ(readServerKeyFile(path()), serverKey());
    EXPECT_TRUE(adoptServerKey(folder));

    // Servers may run with the key already handed out, so it never changes under them.
    const QString before = serverKey();
    writeServerKeyFile(path(), QString::fromLatin1(kKey));
    EXPECT_THROW(adoptServerKey(folder), core::StateError);
    EXPECT_EQ(serverKey(), before);
}

TEST_F(ServerKeyFile, AFailedPublishIsLoggedWithoutTheKey)
{
    const core::DataFolder folder = core::DataFolder::openAt(home.path());
    const core::AppLog log = core::AppLog::openLog(folder.logsPath());
    ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral("/in-the-way")));
    publishServerKey(folder, log);
    const QByteArray logged = readFile(log.path());
    EXPECT_TRUE(logged.contains("  server key  ")) << logged.toStdString();
    EXPECT_FALSE(logged.contains(serverKey().toLatin1()));
}
