#include "provisioning_fixture.h"
#include "write_faults.h"

#include "provisioning/errors.h"
#include "provisioning/file_access.h"
#include "provisioning/model_downloader.h"

#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <set>

#include <unistd.h>

using namespace std::chrono_literals;
using velkarion::provisioning::DownloadCancelled;
using velkarion::provisioning::DownloadError;
using velkarion::provisioning::ModelCatalogEntry;
using velkarion::provisioning::ModelDownloader;
using velkarion::provisioning::NotEnoughSpace;
using Fault = velkarion::test::FileServer::Fault;

namespace velkarion::test {
namespace {

struct Report
{
    QString status;
    qint64 received = 0;
    qint64 total = 0;
};

class DownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server.serve("/m/model.gguf", content);
    }

    ModelCatalogEntry entry(const QString &path = QStringLiteral("/m/model.gguf")) const
    {
        return entryFor(QStringLiteral("model.gguf"), server.baseUrl() + path, content);
    }

    provisioning::ProgressFunction recorder()
    {
        return [this](const QString &status, qint64 received, qint64 total) {
            reports.push_back({status, received, total});
            if (onReport)
                onReport(reports.back());
        };
    }

    void download(const ModelCatalogEntry &what, std::chrono::milliseconds limit = 30s)
    {
        runTask(downloader.download(what, target, recorder()), limit);
    }

    // Runs the download and returns its failure's text; fails the test when it succeeds.
    template<typename Error>
    QString failureOf(const ModelCatalogEntry &what, std::chrono::milliseconds limit = 30s)
    {
        try {
            download(what, limit);
        } catch (const Error &error) {
            return error.text();
        }
        ADD_FAILURE() << "the download did not fail as expected";
        return {};
    }

    int countReports(const QString &firstWord) const
    {
        return int(std::count_if(reports.begin(), reports.end(), [&](const Report &report) {
            return report.status.startsWith(firstWord);
        }));
    }

    ShortTimings timings;
    QTemporaryDir dir;
    FileServer server{trustedCertificates()};
    std::string content = patternBytes(300 * 1024 + 17, 7);
    QString target = dir.path() + QStringLiteral("/models/model.gguf");
    QString partial = target + QStringLiteral(".partial");
    ModelDownloader downloader;
    std::vector<Report> reports;
    std::function<void(const Report &)> onReport;
};

TEST_F(DownloadTest, FetchesFollowsRedirectsAndReportsEachPhase)
{
    server.redirect("/hub/model.gguf", "/m/model.gguf");
    download(entry(QStringLiteral("/hub/model.gguf")));

    EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
    EXPECT_FALSE(QFileInfo::exists(partial));
    const qint64 size = qint64(content.size());
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().status, QStringLiteral("Verifying model.gguf"));
    EXPECT_EQ(reports.front().received, 0);
    EXPECT_EQ(reports.front().total, size);
    EXPECT_EQ(reports.back().status, QStringLiteral("Verifying model.gguf"));
    EXPECT_EQ(reports.back().received, size);
    const Report &lastChunk = reports[reports.size() - 2];
    EXPECT_EQ(lastChunk.status, QStringLiteral("Downloading model.gguf"));
    EXPECT_EQ(lastChunk.received, size);
    EXPECT_EQ(countReports(QStringLiteral("Retrying")), 0);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/hub/model.gguf");
    EXPECT_EQ(requests[1].path, "/m/model.gguf");
    EXPECT_EQ(requests[1].range, "");
}

// Redirects that are never followed: each attempt fails the same way until the fifth gives up.
struct RefusedRedirect
{
    const char *name;
    const char *to; // "%1" stands for the server's port
    const char *expected;
};

class RefusedRedirectTest : public DownloadTest, public ::testing::WithParamInterface<RefusedRedirect>
{
};

TEST_P(RefusedRedirectTest, FailsWithoutFetchingAnything)
{
    const RefusedRedirect &redirect = GetParam();
    const QString port = server.baseUrl().section(QLatin1Char(':'), -1);
    server.redirect("/hub/model.gguf", QString::fromUtf8(redirect.to).arg(port).toStdString());
    EXPECT_EQ(failureOf<DownloadError>(entry(QStringLiteral("/hub/model.gguf"))),
              QString::fromUtf8(redirect.expected));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(partial) && QFileInfo(partial).size() > 0);
    const auto requests = server.requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(),
                             [](const auto &request) { return request.path == "/m/model.gguf"; }));
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, RefusedRedirectTest,
    ::testing::Values(
        // The same server and path, only without TLS: never taken, whatever listens there.
        RefusedRedirect{"ToPlainHttp", "http://127.0.0.1:%1/m/model.gguf", "Insecure redirect"},
        RefusedRedirect{"ToAnotherScheme", "ftp://127.0.0.1:%1/m/model.gguf", "Insecure redirect"},
        RefusedRedirect{"Endless", "/hub/model.gguf", "Too many redirects"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DownloadTest, LengthFramedBodyResumesAfterTheConnectionDrops)
{
    server.setLengthFraming(true);
    server.dropAt({content.size() / 3});
    download(entry());

    EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(content.size() / 3) + "-");
}

TEST_F(DownloadTest, ConnectionThatFallsSilentIsGivenUpAndResumed)
{
    // One 16 KiB piece per answer, then a silence far longer than the limit.
    content = patternBytes(40 * 1024, 11);
    server.serve("/m/model.gguf", content);
    server.setPause(1500ms);
    provisioning::downloadTimings().connect = 300ms;
    download(entry());

    EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].range, "bytes=16384-");
    EXPECT_EQ(requests[2].range, "bytes=32768-");
    EXPECT_EQ(countReports(QStringLiteral("Retrying")), 2);
}

TEST_F(DownloadTest, ResumesAfterADroppedConnectionWithoutFetchingTheSameBytesAgain)
{
    server.dropAt({content.size() / 2});
    download(entry());

    EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(content.size() / 2) + "-");
    EXPECT_EQ(countReports(QStringLiteral("Retrying")), 1);
}

TEST_F(DownloadTest, ServerIgnoringTheRangeRewritesThePartialFileFromItsStart)
{
    QDir().mkpath(QFileInfo(target).path());
    writeFile(partial, QByteArray(1000, 'G'));
    server.setFault(Fault::IgnoreRange);
    download(entry());

    EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].range, "bytes=1000-");
}

// Answers that are never accepted: each attempt fails the same way until the fifth gives up.
struct RejectedAnswer
{
    const char *name;
    Fault fault;
    bool resume;
    const char *expected;
};

class RejectedAnswerTest : public DownloadTest, public ::testing::WithParamInterface<RejectedAnswer>
{
};

TEST_P(RejectedAnswerTest, FailsAfterFiveAttemptsKeepingThePartialFile)
{
    const RejectedAnswer &answer = GetParam();
    const QByteArray prefix = QByteArray::fromStdString(content.substr(0, 1000));
    if (answer.resume) {
        QDir().mkpath(QFileInfo(target).path());
        writeFile(partial, prefix);
    }
    server.setFault(answer.fault);
    QString expected = QString::fromUtf8(answer.expected);
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(content.size() + 1);
    EXPECT_EQ(failureOf<DownloadError>(entry()), expected);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(server.requests().size(), 5u);
    EXPECT_EQ(countReports(QStringLiteral("Retrying")), 4);
    if (answer.resume) {
        EXPECT_EQ(readFile(partial), prefix);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RejectedAnswerTest,
    ::testing::Values(RejectedAnswer{"WrongTotal", Fault::WrongTotal, true, "Invalid download range"},
                      RejectedAnswer{"MissingRange", Fault::MissingRange, true, "Invalid download range"},
                      RejectedAnswer{"TwoRanges", Fault::DoubleRange, true, "Invalid download range"},
                      RejectedAnswer{"WrongLength", Fault::WrongLength, false,
                                     "Unexpected download response (%1 bytes)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DownloadTest, MoreBytesThanTheFileHoldsAreNeverWritten)
{
    server.setFault(Fault::TooMany);
    EXPECT_EQ(failureOf<DownloadError>(entry()), QStringLiteral("Download exceeds expected size"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_LE(QFileInfo(partial).size(), qint64(content.size()));
}

TEST_F(DownloadTest, NotFoundIsTriedFiveTimesWithDoublingPauses)
{
    provisioning::downloadTimings().retryBase = 40ms;
    EXPECT_EQ(failureOf<DownloadError>(entry(QStringLiteral("/m/missing.gguf"))),
              QStringLiteral("Download HTTP 404"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    const std::chrono::milliseconds least[] = {40ms, 80ms, 160ms, 320ms};
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].at - requests[i - 1].at, least[i - 1]) << "pause " << i;
    EXPECT_EQ(countReports(QStringLiteral("Retrying")), 4);
}

TEST_F(DownloadTest, CompletePartialFileIsVerifiedWithoutAnyRequest)
{
    QDir().mkpath(QFileInfo(target).path());
    writeFile(partial, QByteArray::fromStdString(content));
    download(entry());

    EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_TRUE(server.requests().empty());
}

// Whatever was planted at the partial file's name, the bytes go into a new file of the
// download's own: never through a symbolic link, never into a file that has another name too.
TEST_F(DownloadTest, LinkAtThePartialNameIsReplacedNeverWrittenThrough)
{
    const QString outside = dir.filePath(QStringLiteral("outside.bin"));
    const QByteArray precious = "not the download's";
    struct Case
    {
        const char *what;
        bool outsideExists;
        std::function<bool()> plant;
    };
    const QList<Case> cases = {
        {"symbolic link to a file elsewhere", true, [&] { return QFile::link(outside, partial); }},
        {"symbolic link to nothing yet", false, [&] { return QFile::link(outside, partial); }},
        {"hard link to a file elsewhere", true,
         [&] {
             return ::link(QFile::encodeName(outside).constData(),
                           QFile::encodeName(partial).constData())
                 == 0;
         }},
    };
    QDir().mkpath(QFileInfo(target).path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        QFile::remove(partial);
        QFile::remove(outside);
        if (c.outsideExists)
            writeFile(outside, precious);
        ASSERT_TRUE(c.plant());
        download(entry());
        EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(partial));
        if (c.outsideExists)
            EXPECT_EQ(readFile(outside), precious);
        else
            EXPECT_FALSE(QFileInfo::exists(outside));
    }
}

// A resumed download must not start a new file at its offset either: appending is refused.
TEST_F(DownloadTest, AppendingThroughALinkIsRefused)
{
    const QString outside = dir.filePath(QStringLiteral("outside.bin"));
    writeFile(outside, "kept");
    QDir().mkpath(QFileInfo(target).path());
    ASSERT_TRUE(QFile::link(outside, partial));
    EXPECT_EQ(provisioning::partialFileLength(partial), 0);
    EXPECT_THROW(provisioning::PartialFileWriter(partial, true, 16), provisioning::FileSystemError);
    EXPECT_EQ(readFile(outside), "kept");
    EXPECT_TRUE(QFileInfo(partial).isSymLink());
}

TEST_F(DownloadTest, OverlongPartialFileIsDiscardedAndFetchedAgainFromZero)
{
    QDir().mkpath(QFileInfo(target).path());
    writeFile(partial, QByteArray::fromStdString(content) + "tail");
    download(entry());

    EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].range, "");
}

TEST_F(DownloadTest, DigestWrongTwiceGivesUpAfterTheSecondPass)
{
    server.serve("/m/model.gguf", patternBytes(content.size(), 99));
    EXPECT_EQ(failureOf<core::StateError>(entry()),
              QStringLiteral("SHA-256 mismatch after re-download. Please retry."));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(partial));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "");
}

TEST_F(DownloadTest, ExistingWrongTargetIsNeverTouched)
{
    for (const QByteArray &existing :
         {QByteArray::fromStdString(patternBytes(content.size(), 3)), QByteArray("short")}) {
        QDir().mkpath(QFileInfo(target).path());
        writeFile(target, existing);
        EXPECT_EQ(failureOf<core::StateError>(entry()),
                  QStringLiteral("Checksum mismatch: ") + target
                      + QStringLiteral(". Existing file preserved; move it aside and retry."));
        EXPECT_EQ(readFile(target), existing);
        EXPECT_FALSE(QFileInfo::exists(partial));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadTest, CancelWhileStreamingKeepsTheBytesSoFar)
{
    content = patternBytes(2 * 1024 * 1024, 5);
    server.serve("/m/model.gguf", content);
    server.setPause(5ms);
    onReport = [this](const Report &report) {
        if (report.status.startsWith(QStringLiteral("Downloading")))
            downloader.cancel();
    };
    failureOf<DownloadCancelled>(entry(), 5s);
    EXPECT_GT(QFileInfo(partial).size(), 0);
    EXPECT_LT(QFileInfo(partial).size(), qint64(content.size()));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(DownloadTest, CancelWhileWaitingToRetryEndsTheWait)
{
    provisioning::downloadTimings().retryBase = 60s;
    onReport = [this](const Report &report) {
        if (report.status.startsWith(QStringLiteral("Retrying")))
            downloader.cancel();
    };
    failureOf<DownloadCancelled>(entry(QStringLiteral("/m/missing.gguf")), 5s);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(DownloadTest, CancelWhileHashingEndsTheWaitAndKeepsTheFile)
{
    // A sparse file far too large to hash within the test's limit.
    const qint64 huge = 1024LL * 1024 * 1024 * 1024;
    QDir().mkpath(QFileInfo(target).path());
    QFile file(partial);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (!file.resize(huge))
        GTEST_SKIP() << "no sparse files here";
    file.close();
    ModelCatalogEntry big = entry();
    big.size = huge;
    onReport = [this](const Report &report) {
        if (report.status.startsWith(QStringLiteral("Verifying")) && report.received > 0)
            QTimer::singleShot(0, &downloader, [this] { downloader.cancel(); });
    };
    failureOf<DownloadCancelled>(big, 10s);
    EXPECT_EQ(QFileInfo(partial).size(), huge);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadTest, DiskFullFailsAtOnceWithTheFolder)
{
    const QString folder = QFileInfo(target).path();
    const DiskFullBelow disk(folder, 128 * 1024);
    try {
        download(entry());
        ADD_FAILURE() << "the download did not fail";
    } catch (const NotEnoughSpace &error) {
        EXPECT_EQ(error.folder(), folder);
    }
    EXPECT_GT(disk.refusals(), 0);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(DownloadTest, HundredDroppedConnectionsStillGiveTheExactFile)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<size_t> where(1, content.size() - 1);
    std::set<size_t> points;
    while (points.size() < 100)
        points.insert(where(random));
    server.dropAt(std::deque<size_t>(points.begin(), points.end()));
    download(entry(), 120s);

    EXPECT_EQ(server.dropsDone(), 100);
    EXPECT_EQ(server.requests().size(), 101u);
    EXPECT_EQ(readFile(target), QByteArray::fromStdString(content));
}

TEST_F(DownloadTest, ServerWithAnUntrustedCertificateIsRefused)
{
    QTemporaryDir otherFolder;
    FileServer stranger(makeTestCertificates(otherFolder.path(), QStringLiteral("Unknown CA")));
    stranger.serve("/m/model.gguf", content);
    const ModelCatalogEntry elsewhere =
        entryFor(QStringLiteral("model.gguf"), stranger.baseUrl() + QStringLiteral("/m/model.gguf"),
                 content);
    failureOf<DownloadError>(elsewhere);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(stranger.requests().empty());
}

} // namespace
} // namespace velkarion::test
