// The real velkarion executable on a private X desktop with a data folder whose only lane is the
// fake llama-server: what a user sees, types, copies and how the app ends.
#include "accessible.h"
#include "desktop_session.h"
#include "file_server.h"
#include "x_input.h"

#include "core/json.h"
#include "engines/server_supervisor.h"
#include "ready_install.h"
#include "test_support.h"

#include <QClipboard>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace velkarion;
using namespace velkarion::e2e;
using velkarion::test::readFile;
using velkarion::test::writeFile;

namespace {

// Every awaited event gets this long; a loaded machine may be slow, a broken app never arrives.
constexpr int kWaitMs = 60000;

// How long a click into the input field may take to move the keyboard focus before another.
constexpr int kClickRetryMs = 3000;

// Long enough that the window is seen saying "starting" before the model is "ready".
constexpr int kLoadMs = 8000;
// Between the reply's pieces: long enough for each to be seen in the card.
constexpr int kChunkDelayMs = 500;

const QString kTyped = QStringLiteral("please review the draft");
// Streamed in pieces, so the card is seen growing; the bold text shows the copy's conversion.
const QStringList kReplyChunks { QStringLiteral("Hello "), QStringLiteral("**team**"),
    QStringLiteral(", the draft "), QStringLiteral("looks good.") };
const QString kReply = kReplyChunks.join(QString());
// The reply for a general target in the "text" format: Markdown emphasis removed.
const QString kCopied = QStringLiteral("Hello team, the draft looks good.");

bool waitFor(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, kWaitMs);
}

// A finished process may stay a zombie when nobody reaps it; it no longer runs either way.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || end + 2 >= line.size() || line[end + 2] == 'Z' || line[end + 2] == 'X';
}

// Matchers for what the user can see; hidden pages and panels hold look-alikes.
auto labelContaining(const QString &part)
{
    return [part](const Accessible &node) {
        return node.role() == QLatin1String("label") && node.name().contains(part)
            && node.has(Accessible::State::Showing);
    };
}

bool isInput(const Accessible &node)
{
    return node.role() == QLatin1String("text") && node.has(Accessible::State::Editable)
        && node.has(Accessible::State::Showing);
}

// The result card's text: the one read-only text box on the page.
bool isCardText(const Accessible &node)
{
    return node.role() == QLatin1String("text") && !node.has(Accessible::State::Editable)
        && node.has(Accessible::State::Showing);
}

bool isCopyButton(const Accessible &node)
{
    return node.role() == QLatin1String("push button")
        && node.name().startsWith(QLatin1String("Copy only")) && node.has(Accessible::State::Showing);
}

class AppWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop().error().isEmpty()) {
            if (desktop().programMissing())
                GTEST_SKIP() << "no desktop to run on: " << desktop().error().toStdString();
            FAIL() << "the test desktop did not start: " << desktop().error().toStdString();
        }
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(modelHome.isValid());
        // Installed already, so start-up goes straight to the main window; the required model's
        // lane then runs on the fake server named below.
        ASSERT_TRUE(test::prepareReadyInstall(home.path(), modelHome.path()));
        port = engines::freePort();
        writeFile(path("model.gguf"), "GGUF");
        core::Json chunks = core::Json::array();
        for (const QString &chunk : kReplyChunks)
            chunks.push_back(chunk.toStdString());
        const core::Json script = { { "load_ms", kLoadMs },
            { "responses", core::Json::array({ { { "chunks", chunks }, { "delay_ms", kChunkDelayMs } } }) } };
        writeFile(path("script.json"), QByteArray::fromStdString(script.dump()));
        const core::Json lane = { { "model_tag", "fake-model" },
            { "engine",
                { { "kind", "llama_server" }, { "model_path", path("model.gguf").toStdString() },
                    { "port", port } } } };
        const core::Json config = { { "lanes", core::Json::array({ lane }) },
            { "llama_server", qEnvironmentVariable("FAKE_LLAMA_SERVER").toStdString() },
            { "data_repo", path("records").toStdString() }, { "machine_id", "test-machine" },
            { "blind", true } };
        writeFile(path("config.json"), QByteArray::fromStdString(config.dump(2)));
        // A general message in plain text: what is copied loses the Markdown.
        writeFile(path("preferences.json"),
                  R"({"feedback.first_launch": "2026-01-01T00:00:00Z", "last.target": "plain",
                      "last.format": "text"})");
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    QString path(const QString &name) const { return home.filePath(name); }

    void startApp()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        desktop().addTo(env);
        env.insert(QStringLiteral("VELKARION_HOME"), home.path());
        env.insert(QStringLiteral("VELKARION_MODEL_HOME"), modelHome.path());
        env.insert(QStringLiteral("FAKE_LLAMA_SCRIPT"), path("script.json"));
        env.insert(QStringLiteral("FAKE_LLAMA_LOG"), path("requests.log"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LANGUAGE"));
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
            env.insert(it.key(), it.value());
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(qEnvironmentVariable("VELKARION_APP"), {});
        ASSERT_TRUE(app.waitForStarted(kWaitMs)) << app.errorString().toStdString();
    }

    // The server's process id as the fake wrote it into the log the app keeps of it.
    qint64 serverPid() const
    {
        static const QRegularExpression listening(QStringLiteral(R"(listening on \S+ \(pid (\d+)\))"));
        const QString log = QString::fromUtf8(serverLog());
        const QRegularExpressionMatch match = listening.match(log);
        return match.hasMatch() ? match.captured(1).toLongLong() : 0;
    }

    // The log the app keeps of its one server, whichever port that server ended up on.
    QByteArray serverLog() const
    {
        const QStringList logs = QDir(path(QStringLiteral("logs")))
                                     .entryList({ QStringLiteral("*.server.log") }, QDir::Files);
        return logs.isEmpty() ? QByteArray() : readFile(path(QStringLiteral("logs/") + logs.first()));
    }

    QTemporaryDir home;
    QTemporaryDir modelHome;
    int port = 0;
    QMap<QString, QString> extraEnv;
    QProcess app;
};

} // namespace

TEST_F(AppWindowTest, TypedTextStreamsIntoTheCardIsCopiedConvertedAndQuitStopsTheServer)
{
    XInput input(desktop().display());
    ASSERT_TRUE(input.error().isEmpty()) << input.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(startApp());

    Accessible window = Accessible::waitForApplicationOf(app.processId(), kWaitMs);
    ASSERT_TRUE(window.isValid()) << "the app never appeared on the accessibility bus";

    // The lane's server is seen loading, then ready. Pages may be rebuilt meanwhile, so every
    // look is a fresh search.
    QString shown;
    const auto serverStatusShows = [&](const QString &state) {
        return waitFor([&] {
            shown = window.find(labelContaining(QStringLiteral("Model 1: "))).name();
            return shown.contains(QStringLiteral("Model 1: ") + state);
        });
    };
    EXPECT_TRUE(serverStatusShows(QStringLiteral("starting"))) << shown.toStdString();
    ASSERT_TRUE(serverStatusShows(QStringLiteral("ready"))) << shown.toStdString();
    const qint64 server = serverPid();
    ASSERT_GT(server, 0) << serverLog().toStdString();
    ASSERT_FALSE(processGone(server));

    // A click into the input field, repeated while the focus does not follow (the layout may
    // still move), then real key presses.
    QDeadlineTimer nextClick(0);
    ASSERT_TRUE(waitFor([&] {
        const Accessible field = window.find(isInput);
        if (field.has(Accessible::State::Focused))
            return true;
        const QRect rect = field.screenRect();
        if (nextClick.hasExpired() && rect.isValid()) {
            input.click(rect.center());
            nextClick.setRemainingTime(kClickRetryMs);
        }
        return false;
    })) << "the input field never got the keyboard focus";
    ASSERT_TRUE(input.type(kTyped));
    QString typed;
    ASSERT_TRUE(waitFor([&] {
        typed = window.find(isInput).text();
        return typed == kTyped;
    })) << typed.toStdString();

    // The run starts by itself after typing stops; the card fills piece by piece.
    QStringList seen;
    Accessible card;
    ASSERT_TRUE(waitFor([&] {
        card = window.find(isCardText);
        const QString text = card.text();
        if (seen.isEmpty() || seen.last() != text)
            seen << text;
        return text == kReply;
    })) << seen.join(QStringLiteral(" | ")).toStdString();
    const bool partial = std::any_of(seen.cbegin(), seen.cend(), [](const QString &text) {
        return !text.isEmpty() && text != kReply && kReply.startsWith(text);
    });
    EXPECT_TRUE(partial) << "the text never showed before it was complete: "
                         << seen.join(QStringLiteral(" | ")).toStdString();
    const QByteArray requests = readFile(path("requests.log"));
    EXPECT_TRUE(requests.contains("/v1/chat/completions") && requests.contains(kTyped.toUtf8()))
        << requests.toStdString();

    // "Copy only" puts the converted text on the desktop's clipboard. The button is enabled once
    // the lane has finished, a moment after its last piece of text.
    Accessible copy;
    ASSERT_TRUE(waitFor([&] {
        copy = window.find(isCopyButton);
        return copy.has(Accessible::State::Enabled);
    }));
    ASSERT_TRUE(copy.doAction(QStringLiteral("Press")));
    EXPECT_TRUE(waitFor([&] { return window.find(labelContaining(QStringLiteral("Copied"))).isValid(); }));
    QClipboard *clipboard = QGuiApplication::clipboard();
    EXPECT_TRUE(waitFor([&] { return clipboard->text() == kCopied; }))
        << clipboard->text().toStdString();

    // Closing the window as a window manager would ends the app and its server.
    ASSERT_TRUE(waitFor([&] { return input.requestClose(app.processId()); }))
        << "no shown window of the app";
    ASSERT_TRUE(app.waitForFinished(kWaitMs)) << "the app did not quit";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(readFile(path("logs/app.log")).contains("  quit  requested\n"));
    EXPECT_TRUE(processGone(server)) << "server process " << server << " still runs";
}

// A release site on loopback TLS announces a newer version: the banner shows it above the window,
// and "Download" hands the link to the desktop, here a stand-in for xdg-open that writes it down.
TEST_F(AppWindowTest, ANewerReleaseOnTheReleaseSiteShowsTheBannerAndDownloadOpensItsLink)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const test::TestCertificates certificates =
        test::makeTestCertificates(work.path(), QStringLiteral("Velkarion Release Site CA"));
    test::FileServer site(certificates);
    const QString origin = site.baseUrl();
    const QString link = origin + QStringLiteral("/releases/velkarion-1.0.11.0-linux-x64.tar.gz");
    const core::Json manifest = { { "version", "1.0.11.0" }, { "published", "2026-12-01T10:00:00.000Z" },
        { "notes_url", (origin + QStringLiteral("/notes/1.0.11.0")).toStdString() },
        { "linux", { { "url", link.toStdString() }, { "sha256", std::string(64, 'a') } } } };
    site.serve("/latest.json", manifest.dump());

    const QString bin = work.filePath(QStringLiteral("bin"));
    const QString opened = work.filePath(QStringLiteral("opened.txt"));
    ASSERT_TRUE(QDir().mkpath(bin));
    writeFile(bin + QStringLiteral("/xdg-open"),
              QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(opened).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    extraEnv.insert(QStringLiteral("VELKARION_UPDATE_HOST"), QUrl(origin).authority());
    extraEnv.insert(QStringLiteral("SSL_CERT_FILE"), certificates.caFile);
    extraEnv.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    ASSERT_NO_FATAL_FAILURE(startApp());

    Accessible window = Accessible::waitForApplicationOf(app.processId(), kWaitMs);
    ASSERT_TRUE(window.isValid()) << "the app never appeared on the accessibility bus";
    EXPECT_TRUE(waitFor([&] {
        return window.find(labelContaining(QStringLiteral("Version 1.0.11.0 is available."))).isValid();
    })) << "no banner";
    const auto isDownload = [](const Accessible &node) {
        return node.role() == QLatin1String("push button") && node.name() == QLatin1String("Download")
            && node.has(Accessible::State::Showing);
    };
    ASSERT_TRUE(waitFor([&] { return window.find(isDownload).doAction(QStringLiteral("Press")); }));
    QString seen;
    EXPECT_TRUE(waitFor([&] {
        seen = QFile::exists(opened) ? QString::fromUtf8(readFile(opened)).trimmed() : QString();
        return !seen.isEmpty();
    }));
    EXPECT_EQ(seen, link);
    const auto requests = site.requests();
    EXPECT_TRUE(std::any_of(requests.cbegin(), requests.cend(),
                            [](const test::FileServer::Request &r) { return r.path == "/latest.json"; }));

    // "Later" puts the banner away.
    const auto isLater = [](const Accessible &node) {
        return node.role() == QLatin1String("push button") && node.name() == QLatin1String("Later")
            && node.has(Accessible::State::Showing);
    };
    ASSERT_TRUE(window.find(isLater).doAction(QStringLiteral("Press")));
    EXPECT_TRUE(waitFor([&] {
        return !window.find(labelContaining(QStringLiteral("Version 1.0.11.0 is available."))).isValid();
    }));
}
