#include "archive_maker.h"
#include "write_faults.h"
#include "provisioning/runtime_unpack.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace velkarion;
using provisioning::UnpackOutcome;
using test::ArchiveFormat;
using test::ArchiveItem;

namespace {

const QString kTop = QStringLiteral("llama-b10621/");

class RuntimeUnpackTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString staging() const { return path(QStringLiteral("runtime/staging")); }

    UnpackOutcome unpack(ArchiveFormat format, const QList<ArchiveItem> &items,
                         const QString &strip = kTop)
    {
        QDir().mkpath(path(QStringLiteral("runtime")));
        const QString archive = path(format == ArchiveFormat::Zip ? QStringLiteral("a.zip")
                                                                  : QStringLiteral("a.tar.gz"));
        QFile::remove(archive);
        test::makeArchive(archive, format, items);
        return test::runTask(provisioning::unpackInWorker(archive, staging(), strip));
    }

    QTemporaryDir m_dir;
};

TEST_F(RuntimeUnpackTest, LinuxReleaseLosesItsTopFolderAndKeepsModesAndLinks)
{
    const auto outcome = unpack(ArchiveFormat::TarGz,
                                {ArchiveItem::folder(kTop),
                                 ArchiveItem::file(kTop + QStringLiteral("llama-server"), "#!/bin/sh\n", 0755),
                                 ArchiveItem::file(kTop + QStringLiteral("libggml.so.0"), "lib", 0644),
                                 ArchiveItem::symlink(kTop + QStringLiteral("libggml.so"), QStringLiteral("libggml.so.0")),
                                 ArchiveItem::file(kTop + QStringLiteral("sub/notes.txt"), "n", 06755)});
    ASSERT_EQ(outcome.kind, UnpackOutcome::Kind::Done) << outcome.message.toStdString();

    const QFileInfo server(staging() + QStringLiteral("/llama-server"));
    ASSERT_TRUE(server.isFile());
    EXPECT_TRUE(server.permissions().testFlag(QFileDevice::ExeOwner));
    EXPECT_TRUE(server.permissions().testFlag(QFileDevice::ExeOther));
    EXPECT_FALSE(QFileInfo(staging() + QStringLiteral("/libggml.so.0")).isExecutable());
    const QFileInfo link(staging() + QStringLiteral("/libggml.so"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(test::readFile(link.filePath()), "lib");
    EXPECT_FALSE(QFileInfo::exists(staging() + QStringLiteral("/llama-b10621")));
    // No set-id bits or shared write come out of an archive.
    const QFileInfo notes(staging() + QStringLiteral("/sub/notes.txt"));
    EXPECT_FALSE(notes.permissions().testFlag(QFileDevice::WriteOther));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(notes.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07000, 0u);
}

TEST_F(RuntimeUnpackTest, WindowsZipKeepsItsTopLevel)
{
    const auto outcome = unpack(ArchiveFormat::Zip,
                                {ArchiveItem::file(QStringLiteral("llama-server.exe"), "MZ"),
                                 ArchiveItem::file(QStringLiteral("ggml.dll"), "dll")},
                                QString());
    ASSERT_EQ(outcome.kind, UnpackOutcome::Kind::Done) << outcome.message.toStdString();
    EXPECT_EQ(test::readFile(staging() + QStringLiteral("/llama-server.exe")), "MZ");
    EXPECT_EQ(test::readFile(staging() + QStringLiteral("/ggml.dll")), "dll");
}

TEST_F(RuntimeUnpackTest, HostileEntriesRefuseTheArchiveAndWriteNothingOutside)
{
    const QString outside = path(QStringLiteral("outside"));
    struct Case
    {
        const char *what;
        ArchiveFormat format;
        QList<ArchiveItem> items;
    };
    const QList<Case> cases = {
        {"parent step", ArchiveFormat::TarGz,
         {ArchiveItem::file(QStringLiteral("../outside"), "x")}},
        {"parent step under the top folder", ArchiveFormat::TarGz,
         {ArchiveItem::file(kTop + QStringLiteral("../../outside"), "x")}},
        {"parent step in a zip", ArchiveFormat::Zip,
         {ArchiveItem::file(QStringLiteral("ok/../../outside"), "x")}},
        {"absolute path", ArchiveFormat::TarGz, {ArchiveItem::file(outside, "x")}},
        {"absolute path in a zip", ArchiveFormat::Zip, {ArchiveItem::file(outside, "x")}},
        {"link climbing out", ArchiveFormat::TarGz,
         {ArchiveItem::symlink(kTop + QStringLiteral("up"), QStringLiteral("../..")),
          ArchiveItem::file(kTop + QStringLiteral("up/outside"), "x")}},
        {"absolute link, then a write through it", ArchiveFormat::TarGz,
         {ArchiveItem::symlink(kTop + QStringLiteral("abs"), m_dir.path()),
          ArchiveItem::file(kTop + QStringLiteral("abs/outside"), "x")}},
        // Each link stays inside on its own; together they reach the folder above.
        {"link to the top, then a climbing link through it", ArchiveFormat::TarGz,
         {ArchiveItem::symlink(kTop + QStringLiteral("here"), QStringLiteral(".")),
          ArchiveItem::symlink(kTop + QStringLiteral("here/here/out"), QStringLiteral("x")),
          ArchiveItem::file(kTop + QStringLiteral("here/outside"), "x")}},
        {"hard link to a file outside", ArchiveFormat::TarGz,
         {ArchiveItem::hardlink(kTop + QStringLiteral("h"), outside)}},
        {"hard link climbing out", ArchiveFormat::TarGz,
         {ArchiveItem::hardlink(kTop + QStringLiteral("h"), QStringLiteral("../outside"))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(staging()).removeRecursively();
        test::writeFile(outside, "keep");
        const auto outcome = unpack(c.format, c.items);
        EXPECT_EQ(outcome.kind, UnpackOutcome::Kind::Failed);
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_EQ(test::readFile(outside), "keep");
        const QSet<QString> allowed = {QStringLiteral("a.tar.gz"), QStringLiteral("a.zip"),
                                       QStringLiteral("outside"), QStringLiteral("runtime")};
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            EXPECT_TRUE(allowed.contains(name)) << name.toStdString();
        EXPECT_EQ(QDir(path(QStringLiteral("runtime"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{QStringLiteral("staging")});
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("runtime/outside"))));
    }
}

// The library reports a failed file write as a mere warning; taken for success, it would leave
// a file of the right length holding zeros.
TEST_F(RuntimeUnpackTest, DiskFillingUpFailsTheUnpackingAndNamesTheFile)
{
    QDir().mkpath(path(QStringLiteral("runtime")));
    const QString archive = path(QStringLiteral("a.tar.gz"));
    test::makeArchive(archive, ArchiveFormat::TarGz,
                      {ArchiveItem::file(kTop + QStringLiteral("llama-server"), "#!/bin/sh\n", 0755),
                       ArchiveItem::file(kTop + QStringLiteral("libggml.so"), QByteArray(1 << 20, 'g'))});
    const test::DiskFullBelow full(path(QStringLiteral("runtime")), 64 * 1024);
    const auto outcome = test::runTask(provisioning::unpackInWorker(archive, staging(), kTop));
    EXPECT_GT(full.refusals(), 0);
    EXPECT_EQ(outcome.kind, UnpackOutcome::Kind::DiskFull);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("libggml.so"))) << outcome.message.toStdString();
}

TEST_F(RuntimeUnpackTest, DamagedArchiveFailsWithTheLibrarysText)
{
    QDir().mkpath(path(QStringLiteral("runtime")));
    test::writeFile(path(QStringLiteral("bad.tar.gz")), QByteArray(4096, 'z'));
    const auto outcome = test::runTask(
        provisioning::unpackInWorker(path(QStringLiteral("bad.tar.gz")), staging(), kTop));
    EXPECT_EQ(outcome.kind, UnpackOutcome::Kind::Failed);
    EXPECT_FALSE(outcome.message.isEmpty());
}

} // namespace
