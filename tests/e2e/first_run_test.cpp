// A first start on a fresh machine: the real application (its test build, which downloads from a
// catalog the test writes) on a private X desktop with an empty data folder and model home. The
// runtime archive and the model come from an HTTPS server on loopback; the user starts the
// download, pauses it, resumes it, and lands in the main window with a running model.
#include "accessible.h"
#include "desktop_session.h"
#include "x_input.h"

#include "archive_maker.h"
#include "file_server.h"
#include "test_support.h"
#include "test_tls.h"

#include "core/app_config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace velkarion;
using namespace velkarion::e2e;
using velkarion::test::FileServer;
using velkarion::test::readFile;

namespace {

// Every awaited event gets this long; a loaded machine may be slow, a broken app never arrives.
constexpr int kWaitMs = 60000;

constexpr size_t kModelSize = 2'000'000;
// Where the first transfer of each file stops until the test lets it go on: a quarter in.
constexpr size_t kHoldAt = 500'000;
const QString kModelFile = QStringLiteral("first-run-model.gguf");
const QString kModelPath = QStringLiteral("/models/first-run/") + kModelFile;
const QString kArchiveFile = QStringLiteral("llama-first-run-x64.tar.gz");
const QString kArchivePath = QStringLiteral("/releases/first-run/") + kArchiveFile;

std::string patternBytes(size_t size)
{
    std::mt19937 random(14);
    std::string bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, kWaitMs); }

auto shownWith(const char *role, const std::function<bool(const QString &)> &nameMatches)
{
    return [role, nameMatches](const Accessible &node) {
        return node.role() == QLatin1String(role) && node.has(Accessible::State::Showing)
            && nameMatches(node.name());
    };
}

auto labelContaining(const QString &part)
{
    return shownWith("label", [part](const QString &name) { return name.contains(part); });
}

auto button(const QString &text)
{
    return shownWith("push button", [text](const QString &name) { return name == text; });
}

// Every file below `folder` whose name ends in ".partial" (downloads or unpacking left over).
QStringList partialFiles(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".partial")))
            found << path;
    }
    return found;
}

// What the window shows as text, for failure messages.
QString shownLabels(const Accessible &window)
{
    QStringList names;
    window.find([&names](const Accessible &node) {
        if (node.role() == QLatin1String("label") && node.has(Accessible::State::Showing))
            names << node.name();
        return false;
    });
    return names.join(QStringLiteral(" | "));
}

// With VELKARION_SCREENSHOT_DIR set, the app's window as the desktop shows it, for a person to
// look at.
void shoot(const Accessible &application, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QList<Accessible> windows = application.children();
    const QRect frame = windows.isEmpty() ? QRect() : windows.first().screenRect();
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (frame.isValid())
        shot = shot.copy(frame);
    shot.save(folder + QStringLiteral("/first-run-") + name + QStringLiteral(".png"));
}

class FirstRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop().error().isEmpty()) {
            if (desktop().programMissing())
                GTEST_SKIP() << "no desktop to run on: " << desktop().error().toStdString();
            FAIL() << "the test desktop did not start: " << desktop().error().toStdString();
        }
        ASSERT_TRUE(work.isValid() && home.isValid() && modelHome.isValid());
        certificates = test::makeTestCertificates(work.path(), QStringLiteral("Velkarion First Run CA"));
        server = std::make_unique<FileServer>(certificates);

        // The runtime as the release packs it: one top folder holding llama-server, here the
        // fake server that honours the real one's command line.
        QFile fake(qEnvironmentVariable("FAKE_LLAMA_SERVER"));
        ASSERT_TRUE(fake.open(QIODevice::ReadOnly));
        const QString archive = work.filePath(kArchiveFile);
        // Random bytes beside it keep the archive larger than the hold whatever the fake's size
        // (a build without debug information makes it small).
        test::makeArchive(archive, test::ArchiveFormat::TarGz,
                          {test::ArchiveItem::folder(QStringLiteral("llama-b10621/")),
                           test::ArchiveItem::file(QStringLiteral("llama-b10621/llama-server"),
                                                   fake.readAll(), 0755),
                           test::ArchiveItem::file(QStringLiteral("llama-b10621/ggml-data.bin"),
                                                   QByteArray::fromStdString(patternBytes(kHoldAt)), 0644)});
        archiveBytes = readFile(archive);
        modelBytes = QByteArray::fromStdString(patternBytes(kModelSize));
        ASSERT_GT(archiveBytes.size(), qsizetype(kHoldAt)) << "the hold must catch the archive too";
        server->serve(kModelPath.toStdString(), modelBytes.toStdString());
        server->serve(kArchivePath.toStdString(), archiveBytes.toStdString());

        const QJsonObject model{{"key", QLatin1String(core::kDefaultLaneTag)},
                                {"file", kModelFile},
                                {"path", kModelPath},
                                {"sha256", sha256Hex(modelBytes)},
                                {"size", double(modelBytes.size())}};
        const QJsonObject runtime{{"file", kArchiveFile},
                                  {"path", kArchivePath},
                                  {"sha256", sha256Hex(archiveBytes)},
                                  {"size", double(archiveBytes.size())}};
        const QJsonObject catalog{{"models", QJsonArray{model}},
                                  {"required", QJsonArray{QLatin1String(core::kDefaultLaneTag)}},
                                  {"runtime", runtime}};
        test::writeFile(work.filePath(QStringLiteral("catalog.json")),
                        QJsonDocument(catalog).toJson());
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    void startApp(const QString &locale = QStringLiteral("C.UTF-8"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        desktop().addTo(env);
        // The data folder and the model home exist and are empty: nothing is placed by hand.
        env.insert(QStringLiteral("VELKARION_HOME"), home.path());
        env.insert(QStringLiteral("VELKARION_MODEL_HOME"), modelHome.path());
        env.insert(QStringLiteral("VELKARION_TEST_CATALOG"), work.filePath(QStringLiteral("catalog.json")));
        env.insert(QStringLiteral("VELKARION_MODEL_HUB"), server->baseUrl());
        env.insert(QStringLiteral("VELKARION_CODE_HOST"), server->baseUrl());
        env.insert(QStringLiteral("SSL_CERT_FILE"), certificates.caFile);
        env.insert(QStringLiteral("FAKE_LLAMA_LOG"), work.filePath(QStringLiteral("requests.log")));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.remove(QStringLiteral("LANGUAGE"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(qEnvironmentVariable("VELKARION_FIRST_RUN_APP"), {});
        ASSERT_TRUE(app.waitForStarted(kWaitMs)) << app.errorString().toStdString();
    }

    // The ranges the server was asked for, file by file, in order.
    QStringList rangesFor(const QString &path) const
    {
        QStringList ranges;
        for (const FileServer::Request &request : server->requests()) {
            if (QString::fromStdString(request.path) == path)
                ranges << QString::fromStdString(request.range);
        }
        return ranges;
    }

    QTemporaryDir work;
    QTemporaryDir home;
    QTemporaryDir modelHome;
    test::TestCertificates certificates;
    std::unique_ptr<FileServer> server;
    QByteArray archiveBytes;
    QByteArray modelBytes;
    QProcess app;
};

} // namespace

TEST_F(FirstRunTest, DownloadsPausesResumesAndOpensTheMainWindowWithARunningModel)
{
    XInput input(desktop().display());
    ASSERT_TRUE(input.error().isEmpty()) << input.error().toStdString();
    // Each file's first transfer stops a quarter in, so the download is caught while it runs.
    server->holdAt(kHoldAt);
    ASSERT_NO_FATAL_FAILURE(startApp());

    Accessible window = Accessible::waitForApplicationOf(app.processId(), kWaitMs);
    ASSERT_TRUE(window.isValid()) << "the app never appeared on the accessibility bus";

    // The setup screen says how much is missing: the model and the runtime archive.
    const QString size = QString::number(double(modelBytes.size() + archiveBytes.size()) / 1e6, 'f', 1);
    QString description;
    ASSERT_TRUE(waitFor([&] {
        description = window.find(labelContaining(QStringLiteral("missing AI files"))).name();
        return description.contains(QStringLiteral("About ") + size + QStringLiteral(" MB"));
    })) << description.toStdString();
    EXPECT_TRUE(window.find(labelContaining(QStringLiteral("Get ready to write"))).isValid());
    shoot(window, QStringLiteral("idle"));
    ASSERT_TRUE(window.find(button(QStringLiteral("Start download"))).doAction(QStringLiteral("Press")));

    // Live progress: the model's bytes arrive up to the hold and the screen shows them, with
    // the phase, and the phrase card meanwhile.
    // Reports are spaced out, so the last one before the hold may show a little less.
    static const QRegularExpression percent(QStringLiteral(R"(GB · (\d+\.\d)%$)"));
    ASSERT_TRUE(waitFor([&] {
        const QString bytesLine = window.find(labelContaining(QStringLiteral("GB · "))).name();
        const double shown = percent.match(bytesLine).captured(1).toDouble();
        return server->held() > 0 && shown > 0 && shown <= 25.0;
    })) << shownLabels(window).toStdString() << " held " << server->held() << " requests "
         << rangesFor(kModelPath).join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(window.find(labelContaining(QStringLiteral("Downloading AI model…"))).isValid());
    EXPECT_TRUE(window.find(labelContaining(QStringLiteral("“I’m down.” — Count me in."))).isValid());
    EXPECT_TRUE(window.find(shownWith("progress bar", [](const QString &) { return true; })).isValid());
    shoot(window, QStringLiteral("downloading"));

    // Cancel pauses: the partial file stays and the screen offers Retry.
    ASSERT_TRUE(window.find(button(QStringLiteral("Cancel"))).doAction(QStringLiteral("Press")));
    ASSERT_TRUE(waitFor([&] {
        return window.find(labelContaining(QStringLiteral("Download cancelled. Retry to resume."))).isValid()
            && window.find(button(QStringLiteral("Retry"))).isValid();
    }));
    EXPECT_FALSE(partialFiles(modelHome.path()).isEmpty()) << "the paused download kept nothing";
    shoot(window, QStringLiteral("paused"));

    // Retry resumes from the kept bytes; the runtime follows, is unpacked, and the model's
    // server starts from it.
    server->release();
    ASSERT_TRUE(window.find(button(QStringLiteral("Retry"))).doAction(QStringLiteral("Press")));
    QString lane;
    ASSERT_TRUE(waitFor([&] {
        lane = window.find(labelContaining(QStringLiteral("Model 1: "))).name();
        return lane.contains(QStringLiteral("Model 1: ready"));
    })) << lane.toStdString() << "\n" << readFile(home.filePath(QStringLiteral("logs/app.log"))).toStdString();

    shoot(window, QStringLiteral("main-window"));

    const QStringList modelRanges = rangesFor(kModelPath);
    ASSERT_EQ(modelRanges.size(), 2) << modelRanges.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(modelRanges.first(), QString());
    const QString resumed = modelRanges.last();
    ASSERT_TRUE(resumed.startsWith(QLatin1String("bytes=")) && resumed.endsWith(QLatin1Char('-')))
        << resumed.toStdString();
    const qint64 from = resumed.mid(6).chopped(1).toLongLong();
    EXPECT_GT(from, 0);
    EXPECT_LE(from, qint64(kHoldAt));
    EXPECT_EQ(rangesFor(kArchivePath), QStringList{QString()});

    // Everything in place came from the downloads: the model byte for byte at its managed
    // place, the runtime unpacked and marked, nothing half-done left behind.
    const QString managedModel = modelHome.filePath(sha256Hex(modelBytes) + QLatin1Char('/') + kModelFile);
    EXPECT_EQ(readFile(managedModel), modelBytes);
    const QFileInfo program(home.filePath(QStringLiteral("runtime/llama-b10621-vulkan/llama-server")));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("runtime/installed-b10621-e4b"))));
    EXPECT_EQ(partialFiles(home.path()) + partialFiles(modelHome.path()), QStringList());
    const QByteArray served = readFile(work.filePath(QStringLiteral("requests.log")));
    EXPECT_TRUE(served.contains("/health")) << served.toStdString();

    // Closing the window ends the app.
    ASSERT_TRUE(waitFor([&] { return input.requestClose(app.processId()); })) << "no shown window";
    ASSERT_TRUE(app.waitForFinished(kWaitMs)) << "the app did not quit";
    EXPECT_EQ(app.exitCode(), 0);
}

// The phrase card's meanings follow the desktop's locale; the screen's texts follow the UI
// language, which on a fresh start is the desktop's too.
TEST_F(FirstRunTest, OnAKoreanDesktopThePhraseCardGivesTheKoreanMeaning)
{
    server->holdAt(kHoldAt);
    ASSERT_NO_FATAL_FAILURE(startApp(QStringLiteral("ko_KR.UTF-8")));
    Accessible window;
    ASSERT_TRUE(waitFor([&] {
        window = Accessible::applicationOf(app.processId());
        return window.find(button(QStringLiteral("다운로드 시작"))).isValid();
    })) << shownLabels(window).toStdString();
    ASSERT_TRUE(window.find(button(QStringLiteral("다운로드 시작"))).doAction(QStringLiteral("Press")));
    ASSERT_TRUE(waitFor([&] {
        return window.find(labelContaining(QStringLiteral("“I’m down.” — 나도 할래."))).isValid();
    })) << shownLabels(window).toStdString();
    ASSERT_TRUE(waitFor([&] { return server->held() > 0; }));
    shoot(window, QStringLiteral("downloading-ko"));
    // The app ends here, held mid-download, before it could start any server.
}
