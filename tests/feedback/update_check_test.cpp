#include "feedback_fixture.h"

#include "feedback/update_check.h"

#include <httplib.h>

#include <QElapsedTimer>

namespace velkarion::test {
namespace {

using core::Json;
using feedback::ReleasePlatform;
using feedback::UpdateHost;
using namespace std::chrono_literals;

const QString kRunning = QStringLiteral("1.0.10.0");
const std::string kDigest(64, 'a');

// A manifest that announces 1.0.11.0 for both platforms on `site` ("host" or "host:port").
Json manifestFor(const std::string &site)
{
    const std::string base = "https://" + site;
    return Json{{"version", "1.0.11.0"},
                {"published", "2026-12-01T10:00:00.000Z"},
                {"notes_url", base + "/notes/1.0.11.0"},
                {"windows", {{"url", base + "/releases/velkarion-1.0.11.0-win-x64.zip"}, {"sha256", kDigest}}},
                {"linux", {{"url", base + "/releases/velkarion-1.0.11.0-linux-x64.tar.gz"}, {"sha256", kDigest}}}};
}

std::optional<QString> announced(const Json &manifest, const UpdateHost &host,
                                 const ReleasePlatform &platform = {"linux", ".tar.gz"})
{
    const auto info = feedback::parseManifest(core::encodeJsonCompact(manifest), host, kRunning, platform);
    return info ? std::optional(info->version) : std::nullopt;
}

TEST(ManifestTest, OnlyAWellFormedNewerReleaseOnTheReleaseSiteIsAnnounced)
{
    const UpdateHost site{QStringLiteral("releases.velkarion.test"), std::nullopt};
    const std::string host = "releases.velkarion.test";
    using Edit = std::function<void(Json &)>;
    const auto set = [](const char *member, const char *key, Json value) -> Edit {
        return [=](Json &m) { (member ? m[member] : m)[key] = value; };
    };
    const struct
    {
        const char *why;
        Edit edit;
        std::optional<QString> expected;
    } cases[] = {
        {"the plain manifest", [](Json &) {}, QStringLiteral("1.0.11.0")},
        {"the platform's version wins", [](Json &m) {
             m["version"] = "1.0.9.0";
             m["linux"]["version"] = "1.0.11.0";
         }, QStringLiteral("1.0.11.0")},
        {"a missing top-level version", [](Json &m) {
             m.erase("version");
             m["linux"]["version"] = "1.0.11.0";
         }, std::nullopt},
        {"a top-level version that is no string", [](Json &m) {
             m["version"] = 2;
             m["linux"]["version"] = "1.0.11.0";
         }, std::nullopt},
        {"1.0.10.1", set(nullptr, "version", "1.0.10.1"), std::nullopt},
        {"1.0.010.0", set(nullptr, "version", "1.0.010.0"), std::nullopt},
        {"1.0.11", set(nullptr, "version", "1.0.11"), std::nullopt},
        {"the running version", set(nullptr, "version", "1.0.10.0"), std::nullopt},
        {"an older version", set(nullptr, "version", "1.0.9.0"), std::nullopt},
        {"1.1.0.0", set(nullptr, "version", "1.1.0.0"), QStringLiteral("1.1.0.0")},
        {"2.0.0.0", set(nullptr, "version", "2.0.0.0"), QStringLiteral("2.0.0.0")},
        {"a link to another host", set("linux", "url", "https://mirror.test/v.tar.gz"), std::nullopt},
        {"a link on port 8443", set("linux", "url", "https://" + host + ":8443/v.tar.gz"), std::nullopt},
        {"a link with a query", set("linux", "url", "https://" + host + "/v.tar.gz?x=1"), std::nullopt},
        {"a link with a fragment", set("linux", "url", "https://" + host + "/v.tar.gz#a"), std::nullopt},
        {"a link with user information", set("linux", "url", "https://u@" + host + "/v.tar.gz"), std::nullopt},
        {"a plain http link", set("linux", "url", "http://" + host + "/v.tar.gz"), std::nullopt},
        {"notes on another host", set(nullptr, "notes_url", "https://elsewhere.test/notes"), std::nullopt},
        {"published with an offset", set(nullptr, "published", "2026-12-01T19:00:00+09:00"), std::nullopt},
        {"published that is no date", set(nullptr, "published", "soonZ"), std::nullopt},
        {"published without fraction", set(nullptr, "published", "2026-12-01T10:00:00Z"), QStringLiteral("1.0.11.0")},
        {"a short digest", set("linux", "sha256", std::string(63, 'a')), std::nullopt},
        {"an upper-case digest", set("linux", "sha256", std::string(64, 'F')), QStringLiteral("1.0.11.0")},
        {"the wrong archive kind", set("linux", "url", "https://" + host + "/v.zip"), std::nullopt},
        {"no release for this platform", [](Json &m) { m.erase("linux"); }, std::nullopt},
        {"a platform member that is no object", set(nullptr, "linux", "soon"), std::nullopt},
    };
    for (const auto &c : cases) {
        Json manifest = manifestFor(host);
        c.edit(manifest);
        EXPECT_EQ(announced(manifest, site), c.expected) << c.why;
    }
    // Windows names its own member and archive kind.
    EXPECT_EQ(announced(manifestFor(host), site, {"windows", ".zip"}), QStringLiteral("1.0.11.0"));
    Json zipless = manifestFor(host);
    zipless["windows"]["url"] = "https://" + host + "/v.tar.gz";
    EXPECT_EQ(announced(zipless, site, {"windows", ".zip"}), std::nullopt);
    // A site setting with an explicit port wants that port on every link.
    const UpdateHost local{QStringLiteral("127.0.0.1"), 8443};
    EXPECT_EQ(announced(manifestFor("127.0.0.1:8443"), local), QStringLiteral("1.0.11.0"));
    EXPECT_EQ(announced(manifestFor("127.0.0.1"), local), std::nullopt);
    EXPECT_EQ(announced(manifestFor("127.0.0.1:9443"), local), std::nullopt);
    // Not JSON text at all.
    EXPECT_FALSE(feedback::parseManifest("\xff\xfe{}", site, kRunning));
    EXPECT_FALSE(feedback::isNewerVersion(QStringLiteral("2.0.0.0"), QStringLiteral("dev")));
}

TEST(ManifestTest, TheHostSettingIsANameWithAnOptionalPort)
{
    EXPECT_EQ(UpdateHost::parse(QStringLiteral("releases.velkarion.test"))->manifestUrl(),
              QUrl(QStringLiteral("https://releases.velkarion.test/latest.json")));
    EXPECT_EQ(UpdateHost::parse(QStringLiteral("127.0.0.1:8443"))->manifestUrl(),
              QUrl(QStringLiteral("https://127.0.0.1:8443/latest.json")));
    for (const char *bad : {"", "https://x.test", "x.test/path", "u@x.test", "x.test:0", "x.test:99999"})
        EXPECT_FALSE(UpdateHost::parse(QString::fromLatin1(bad))) << bad;
}

// The check against a real release site on loopback TLS.
class UpdateCheckTest : public OutboxTest
{
protected:
    std::optional<feedback::UpdateInfo> check(bool enabled = true)
    {
        const std::optional<UpdateHost> host = UpdateHost{QStringLiteral("127.0.0.1"), server.port()};
        return runTask(feedback::checkForUpdate(enabled, host), 8s);
    }
    std::string site() const { return "127.0.0.1:" + std::to_string(server.port()); }
    void serve(std::function<void(const httplib::Request &, httplib::Response &)> handler)
    {
        server.setGetHandler(std::move(handler));
    }
};

TEST_F(UpdateCheckTest, ANewerReleaseIsFoundAndNothingWhenTheCheckIsOff)
{
    const std::string body = core::encodeJsonCompact(manifestFor(site())).toStdString();
    serve([body](const httplib::Request &request, httplib::Response &response) {
        if (request.path == "/latest.json")
            response.set_content(body, "application/json");
        else
            response.status = 404;
    });
    const auto info = check();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, QStringLiteral("1.0.11.0"));
    EXPECT_EQ(info->url.toString().toStdString(),
              "https://" + site() + "/releases/velkarion-1.0.11.0-linux-x64.tar.gz");
    EXPECT_FALSE(check(false));
    EXPECT_EQ(server.requests().size(), 1u) << "a disabled check asked anyway";
}

TEST_F(UpdateCheckTest, AnythingButAPlainSmallWellFormedAnswerIsNoUpdate)
{
    feedback::feedbackTimings().updateLimit = 20s;
    const std::string good = core::encodeJsonCompact(manifestFor(site())).toStdString();
    std::string invalidUtf8 = good;
    invalidUtf8.replace(invalidUtf8.find("1.0.11.0-linux"), 1, "\xc3\x28");
    const struct
    {
        const char *why;
        std::function<void(const httplib::Request &, httplib::Response &)> handler;
    } cases[] = {
        {"a redirect to the manifest", [&](const httplib::Request &request, httplib::Response &response) {
             if (request.path == "/latest.json") {
                 response.status = 302;
                 response.set_header("Location", "https://" + site() + "/real.json");
             } else {
                 response.set_content(good, "application/json");
             }
         }},
        {"a status other than 200", [&](const httplib::Request &, httplib::Response &response) {
             response.status = 203;
             response.set_content(good, "application/json");
         }},
        {"invalid UTF-8", [&](const httplib::Request &, httplib::Response &response) {
             response.set_content(invalidUtf8, "application/json");
         }},
        {"a body past 64 KiB without a declared length",
         [&](const httplib::Request &, httplib::Response &response) {
             response.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink &sink) {
                 const std::string piece(8192, ' ');
                 if (offset < 80'000)
                     sink.write(piece.data(), piece.size());
                 else
                     sink.done();
                 return true;
             });
         }},
        // Declares more than the limit and then holds the body back: only a check that judges
        // the declared length can answer before the time limit.
        {"a declared 70,000-byte body", [&](const httplib::Request &, httplib::Response &response) {
             response.set_content_provider(70'000, "application/json", [](size_t, size_t, httplib::DataSink &sink) {
                 QElapsedTimer held;
                 held.start();
                 while (sink.is_writable() && held.elapsed() < 15'000)
                     std::this_thread::sleep_for(20ms);
                 return false;
             });
         }},
    };
    for (const auto &c : cases) {
        serve(c.handler);
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(check()) << c.why;
        EXPECT_LT(took.elapsed(), 5'000) << c.why << " waited for the time limit";
    }
}

} // namespace
} // namespace velkarion::test
