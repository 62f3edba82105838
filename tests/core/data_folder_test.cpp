#include "core/data_folder.h"
#include "core/errors.h"
#include "core/time_format.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velkarion::core;
using namespace velkarion::test;

namespace {

class DataFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    DataFolder folder = DataFolder::openAt(temp.path());

    QStringList entries() const
    {
        return QDir(temp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST(DataFolderOpen, UsesVelkarionHomeAsItStandsAndCreatesParents)
{
    QTemporaryDir temp;
    const QString nested = temp.path() + QStringLiteral("/a/b/c");
    ScopedEnv home("VELKARION_HOME", nested.toUtf8());
    const DataFolder folder = DataFolder::open();
    EXPECT_EQ(folder.root(), nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_EQ(folder.preferencesPath(), nested + QStringLiteral("/preferences.json"));
    EXPECT_EQ(folder.configPath(), nested + QStringLiteral("/config.json"));
}

TEST(DataFolderOpen, DoesNotExpandATilde)
{
    QTemporaryDir temp;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(temp.path());
    {
        ScopedEnv home("VELKARION_HOME", QByteArray("~/vk"));
        const DataFolder folder = DataFolder::open();
        EXPECT_EQ(folder.root(), QStringLiteral("~/vk"));
        EXPECT_TRUE(QFileInfo(temp.path() + QStringLiteral("/~/vk")).isDir());
    }
    QDir::setCurrent(previous);
}

TEST(DataFolderOpen, FallsBackToThePerUserFolder)
{
    QTemporaryDir temp;
    ScopedEnv home("VELKARION_HOME", std::nullopt);
    ScopedEnv xdg("XDG_DATA_HOME", temp.path().toUtf8());
    EXPECT_EQ(DataFolder::open().root(), temp.path() + QStringLiteral("/velkarion"));
}

TEST(DataFolderOpen, FailsWhenTheFolderCannotBeCreated)
{
    QTemporaryDir temp;
    writeFile(temp.filePath(QStringLiteral("file")), "x");
    EXPECT_THROW(DataFolder::openAt(temp.filePath(QStringLiteral("file/sub"))), IoError);
}

TEST_F(DataFolderTest, MissingOrEmptyPreferencesAreDefaultsAndStayInPlace)
{
    EXPECT_TRUE(folder.readPreferences().empty());
    writeFile(folder.preferencesPath(), "{}");
    EXPECT_TRUE(folder.readPreferences().empty());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("preferences.json")});
}

TEST_F(DataFolderTest, DamagedPreferencesAreSetAsideWithTheirTime)
{
    const QByteArray damaged[] = {"[1, 2]", "not json", "", "\"text\"", "{\"a\": 1"};
    for (const QByteArray &bytes : damaged) {
        for (const QString &name : entries())
            QFile::remove(temp.filePath(name));
        writeFile(folder.preferencesPath(), bytes);
        const std::int64_t before = epochMillisNow();
        EXPECT_TRUE(folder.readPreferences().empty()) << bytes.constData();
        const std::int64_t after = epochMillisNow();

        const QStringList names = entries();
        ASSERT_EQ(names.size(), 1) << bytes.constData();
        ASSERT_TRUE(names[0].startsWith(QStringLiteral("preferences.json.damaged-")));
        const std::int64_t stamp = names[0].mid(25).toLongLong();
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        EXPECT_EQ(readFile(temp.filePath(names[0])), bytes);
    }
}

TEST_F(DataFolderTest, UnreadablePreferencesFailAndAreNotMoved)
{
    writeFile(folder.preferencesPath(), "{\"uiLanguage\": \"\xff\xfe\"}");
    EXPECT_THROW(folder.readPreferences(), IoError);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("preferences.json")});
}

TEST_F(DataFolderTest, WritesTheFileFormatAndKeepsUnknownKeys)
{
    writeFile(folder.preferencesPath(),
              "{\"z.unknown\": {\"deep\": [1, 2]}, \"uiLanguage\": \"ko\", \"a\": \"é\"}");
    Json map = folder.readPreferences();
    map["last.lang"] = "en";
    runTask(folder.writePreferences(map));
    EXPECT_EQ(readFile(folder.preferencesPath()),
              QByteArray("{\n  \"z.unknown\": {\n    \"deep\": [\n      1,\n      2\n    ]\n  },\n"
                         "  \"uiLanguage\": \"ko\",\n  \"a\": \"é\",\n  \"last.lang\": \"en\"\n}"));
    EXPECT_FALSE(QFileInfo::exists(folder.preferencesPath() + QStringLiteral(".tmp")));
}

TEST_F(DataFolderTest, OwnerOnlyWritesAreNeverOpenToOthers)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A previous file and a temporary file left by a crash, both open to everyone.
    const QString file = folder.path(QStringLiteral("secret"));
    const QString temporary = file + QStringLiteral(".tmp");
    writeFile(file, "old");
    writeFile(temporary, "stale");
    ASSERT_TRUE(QFile::setPermissions(file, owner | others));
    ASSERT_TRUE(QFile::setPermissions(temporary, owner | others));

    DataFolder::writeFileNow(file, "new", DataFolder::FileAccess::OwnerOnly);
    EXPECT_EQ(readFile(file), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(file) & (owner | others), owner);
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST_F(DataFolderTest, AFailedWriteKeepsThePreviousFileAndLaterWritesGoOn)
{
    runTask(folder.writePreferences(Json{{"n", 1}}));
    const QByteArray first = readFile(folder.preferencesPath());

    // A folder where the temporary file must go makes the write fail.
    const QString blocker = folder.preferencesPath() + QStringLiteral(".tmp");
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/x")));
    auto failing = folder.writePreferences(Json{{"n", 2}});
    auto other = folder.writeJson(folder.path(QStringLiteral("other.json")), Json{{"k", true}});
    try {
        runTask(std::move(failing));
        FAIL() << "the write should have failed";
    } catch (const IoError &error) {
        EXPECT_TRUE(error.text().contains(folder.preferencesPath()));
    }
    runTask(std::move(other));
    EXPECT_EQ(readFile(folder.preferencesPath()), first);
    EXPECT_EQ(readFile(folder.path(QStringLiteral("other.json"))), QByteArray("{\n  \"k\": true\n}"));

    // A stale temporary file is simply overwritten by the next write.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    writeFile(blocker, "stale half-written");
    runTask(folder.writePreferences(Json{{"n", 3}}));
    EXPECT_EQ(readFile(folder.preferencesPath()), QByteArray("{\n  \"n\": 3\n}"));
    runTask(folder.drain());
}

TEST_F(DataFolderTest, QuickSuccessiveWritesLandInOrder)
{
    auto first = folder.writePreferences(Json{{"theme_mode", "dark"}, {"last.target", "slack"}});
    auto second = folder.writePreferences(Json{{"theme_mode", "light"}});
    runTask(folder.drain());
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(readFile(folder.preferencesPath()), QByteArray("{\n  \"theme_mode\": \"light\"\n}"));
}

TEST_F(DataFolderTest, WritesGoThroughSymbolicLinksToTheirTarget)
{
    // preferences.json -> link -> dotfiles/prefs.json, with a relative hop on the way.
    QTemporaryDir dotfiles;
    const QString real = dotfiles.filePath(QStringLiteral("prefs.json"));
    writeFile(real, "{}");
    ASSERT_TRUE(QFile::link(real, dotfiles.filePath(QStringLiteral("hop"))));
    ASSERT_TRUE(QFile::link(dotfiles.filePath(QStringLiteral("hop")), folder.preferencesPath()));

    Json map = folder.readPreferences();
    map["last.lang"] = "de";
    runTask(folder.writePreferences(map));

    EXPECT_EQ(readFile(real), QByteArray("{\n  \"last.lang\": \"de\"\n}"));
    EXPECT_TRUE(QFileInfo(folder.preferencesPath()).isSymLink());
    EXPECT_TRUE(QFileInfo(dotfiles.filePath(QStringLiteral("hop"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral(".tmp")));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("preferences.json")});
}

TEST_F(DataFolderTest, ALinkToNothingIsAnErrorNotAMissingFile)
{
    const QString gone = temp.filePath(QStringLiteral("gone.json"));
    ASSERT_TRUE(QFile::link(gone, folder.preferencesPath()));
    EXPECT_THROW(folder.readPreferences(), IoError);
    EXPECT_THROW(runTask(folder.writePreferences(Json::object())), IoError);
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(QFileInfo(folder.preferencesPath()).symLinkTarget(), gone);
}
