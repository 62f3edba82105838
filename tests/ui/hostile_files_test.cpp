// Start-up against settings files an adversary or an accident left in the data folder: each
// ends on the failure screen or starts normally as the table says, never crashes or hangs, and
// leaves the file as it was.
#include "core/app_config.h"
#include "core/json.h"
#include "core/lifecycle.h"
#include "ui/shell_window.h"
#include "ui/start_failure_page.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velkarion;
using namespace velkarion::test;

namespace {

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray configWith(const QByteArray &hotkey, const QByteArray &modelPath = "\"m.gguf\"")
{
    return R"({"lanes": [{"model_tag": "a", "engine": {"kind": "llama_server", "model_path": )" + modelPath
        + R"(, "port": 58940}}], "llama_server": "x", "data_repo": "y", "machine_id": "z", "hotkey": )"
        + hotkey + "}";
}

enum class Kind { Bytes, Fifo, LinkToDevZero, LinkToFile, DanglingLink, Folder };

struct HostileFile
{
    const char *name;
    const char *file; // config.json or preferences.json
    Kind kind;
    QByteArray bytes; // the file's or the link target's contents
    bool starts;      // false: the failure screen
    const char *shown; // part of the failure text, or nothing
    bool setAside = false; // a damaged preferences file moved aside, the start going on
};

class HostileFilesTest : public ::testing::TestWithParam<HostileFile>
{
protected:
    QTemporaryDir temp;
    QString home = temp.filePath(QStringLiteral("home"));
    QString elsewhere = temp.filePath(QStringLiteral("dotfiles"));
    ScopedEnv env{"VELKARION_HOME", home.toUtf8()};
    ui::ShellWindow window;

    QString failureText() const
    {
        auto *page = qobject_cast<ui::StartFailurePage *>(window.currentPage());
        return page ? page->text() : QString();
    }
};

} // namespace

TEST_P(HostileFilesTest, EndsAsTheTableSaysAndLeavesTheFileAlone)
{
    const HostileFile &c = GetParam();
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(elsewhere));
    const QString path = home + QLatin1Char('/') + QLatin1String(c.file);
    const QString target = elsewhere + QLatin1Char('/') + QLatin1String(c.file);
    switch (c.kind) {
    case Kind::Bytes:
        writeFile(path, c.bytes);
        break;
    case Kind::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Kind::LinkToDevZero:
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Kind::LinkToFile:
        writeFile(target, c.bytes);
        ASSERT_TRUE(QFile::link(target, path));
        break;
    case Kind::DanglingLink:
        ASSERT_TRUE(QFile::link(target, path));
        break;
    case Kind::Folder:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    }

    core::AppLifecycle lifecycle(window);
    runTask(lifecycle.start());

    if (c.starts) {
        EXPECT_EQ(lifecycle.stage(), core::AppLifecycle::Stage::Running) << failureText().toStdString();
    } else {
        EXPECT_EQ(lifecycle.stage(), core::AppLifecycle::Stage::Failed);
        EXPECT_TRUE(failureText().contains(QString::fromUtf8(c.shown))) << failureText().toStdString();
    }

    const QFileInfo after(path);
    const QStringList aside = QDir(home).entryList({QLatin1String(c.file) + QStringLiteral(".damaged-*")});
    switch (c.kind) {
    case Kind::Bytes:
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readFile(home + QLatin1Char('/') + aside.front()), c.bytes);
        } else {
            EXPECT_EQ(readFile(path), c.bytes);
        }
        break;
    case Kind::Fifo: {
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        break;
    }
    case Kind::LinkToDevZero:
        EXPECT_EQ(after.symLinkTarget(), QStringLiteral("/dev/zero"));
        break;
    case Kind::LinkToFile:
        // Still a link: whatever start-up wrote went to the file it points to.
        EXPECT_EQ(after.symLinkTarget(), target);
        if (QLatin1String(c.file) == QLatin1String("config.json"))
            EXPECT_EQ(readFile(target), c.bytes);
        else
            EXPECT_TRUE(readFile(target).contains("feedback.first_launch")) << readFile(target).toStdString();
        break;
    case Kind::DanglingLink:
        EXPECT_EQ(after.symLinkTarget(), target);
        EXPECT_FALSE(QFileInfo::exists(target));
        break;
    case Kind::Folder:
        EXPECT_TRUE(after.isDir());
        break;
    }
    if (!c.setAside) {
        EXPECT_TRUE(aside.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".tmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFilesTest,
    ::testing::Values(
        // Nesting far beyond any stack, in each place it can hide.
        HostileFile{"ConfigDeepUnderHotkey", "config.json", Kind::Bytes, configWith(nested(100'000)), false,
                    "config.json is not valid JSON"},
        HostileFile{"ConfigDeepInAnEngineMember", "config.json", Kind::Bytes, configWith("{}", nested(100'000)),
                    false, "config.json is not valid JSON"},
        HostileFile{"ConfigNestedJustBeyondTheLimit", "config.json", Kind::Bytes,
                    configWith(nested(core::kJsonDepthLimit)), false, "config.json is not valid JSON"},
        HostileFile{"PreferencesDeepUnknownKey", "preferences.json", Kind::Bytes,
                    "{\"x\": " + nested(100'000) + "}", true, "", true},
        HostileFile{"PreferencesWrongType", "preferences.json", Kind::Bytes, R"({"uiLanguage": 7})", false,
                    "uiLanguage"},
        HostileFile{"ConfigWrongType", "config.json", Kind::Bytes,
                    R"({"lanes": [{"model_tag": "a", "port": 58940}], "llama_server": 1, "data_repo": "y", "machine_id": "z"})",
                    false, "config.json"},
        // Too large to be settings: refused before it is read whole.
        HostileFile{"ConfigHuge", "config.json", Kind::Bytes, QByteArray(5 * 1024 * 1024, ' ') + "{}", false,
                    "larger than"},
        HostileFile{"PreferencesHuge", "preferences.json", Kind::Bytes,
                    "{\"x\": \"" + QByteArray(5 * 1024 * 1024, 'a') + "\"}", false, "larger than"},
        // Not regular files: never waited on, never read.
        HostileFile{"ConfigFifo", "config.json", Kind::Fifo, {}, false, "not a regular file"},
        HostileFile{"PreferencesFifo", "preferences.json", Kind::Fifo, {}, false, "not a regular file"},
        HostileFile{"ConfigLinkToDevZero", "config.json", Kind::LinkToDevZero, {}, false, "not a regular file"},
        HostileFile{"PreferencesLinkToDevZero", "preferences.json", Kind::LinkToDevZero, {}, false,
                    "not a regular file"},
        HostileFile{"ConfigFolder", "config.json", Kind::Folder, {}, false, "not a regular file"},
        // Links kept with the user's dotfiles are read and written through.
        HostileFile{"ConfigLinked", "config.json", Kind::LinkToFile,
                    R"({"lanes": [{"model_tag": "a", "port": 58940}], "llama_server": "x", "data_repo": "y", "machine_id": "z"})",
                    true, ""},
        HostileFile{"PreferencesLinked", "preferences.json", Kind::LinkToFile, R"({"last.lang": "de"})", true, ""},
        HostileFile{"ConfigDanglingLink", "config.json", Kind::DanglingLink, {}, false,
                    "symbolic link to a file that does not exist"},
        HostileFile{"PreferencesDanglingLink", "preferences.json", Kind::DanglingLink, {}, false,
                    "symbolic link to a file that does not exist"}),
    [](const ::testing::TestParamInfo<HostileFile> &info) { return std::string(info.param.name); });
