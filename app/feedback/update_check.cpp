/*
 * Fetches the release manifest once and turns it into an update, or into nothing on any failure.
 * checkForUpdate runs the request under a time and size limit and passes the complete body to
 * parseManifest, which checks version, date, links and digest before it builds a result. The
 * reply's handlers share the body and the rejected flag with the waiting coroutine, so they must
 * be disconnected before it returns.
 */
#include "feedback/update_check.h"

#include "core/json.h"
#include "core/version.h"
#include "feedback/feedback_timings.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <array>
#include <memory>

namespace velkarion::feedback {

using core::Json;

namespace {

constexpr qint64 kMaxManifestBytes = 65'536;

std::optional<std::array<qulonglong, 3>> versionParts(const QString &version)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.0")));
    const auto match = pattern.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    std::array<qulonglong, 3> parts{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // The pattern does not limit the digits, so a number beyond 64 bits fails here; without
        // the check it would be compared as 0.
        parts[i] = match.captured(i + 1).toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return parts;
}

// https, the release site's host and port, no user information, query or fragment.
bool isReleaseLink(const Json &value, const UpdateHost &site)
{
    const std::optional<QString> text = core::stringValue(value);
    if (!text)
        return false;
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https")
           && url.host(QUrl::FullyEncoded) == site.host && url.userInfo().isEmpty()
           && !url.hasQuery() && !url.hasFragment() && url.port(443) == site.port.value_or(443);
}

bool isIsoUtc(const Json &value)
{
    const std::optional<QString> text = core::stringValue(value);
    // The trailing Z is asked for separately because the ISO parser also accepts local times and
    // other offsets.
    return text && text->endsWith(QLatin1Char('Z'))
           && QDateTime::fromString(*text, Qt::ISODateWithMs).isValid();
}

} // namespace

ReleasePlatform ReleasePlatform::current()
{
#ifdef Q_OS_WIN
    return {"windows", ".zip"};
#else
    return {"linux", ".tar.gz"};
#endif
}

bool isNewerVersion(const QString &candidate, const QString &running)
{
    const auto next = versionParts(candidate);
    const auto now = versionParts(running);
    return next && now && *next > *now;
}

std::optional<UpdateInfo> parseManifest(const QByteArray &body, const UpdateHost &host,
                                        const QString &runningVersion,
                                        const ReleasePlatform &platform)
{
    if (!core::isValidUtf8(body))
        return std::nullopt;
    const std::optional<Json> manifest = core::decodeJson(body);
    if (!manifest || !manifest->is_object() || !manifest->contains("version")
        || !(*manifest)["version"].is_string() || !manifest->contains(platform.member))
        return std::nullopt;
    const Json &release = (*manifest)[platform.member];
    if (!release.is_object())
        return std::nullopt;
    const std::optional<QString> platformVersion =
        release.contains("version") ? core::stringValue(release["version"]) : std::nullopt;
    const QString version = platformVersion.value_or(*core::stringValue((*manifest)["version"]));
    if (!isNewerVersion(version, runningVersion))
        return std::nullopt;
    if (!manifest->contains("published") || !isIsoUtc((*manifest)["published"]))
        return std::nullopt;
    if (!release.contains("url") || !isReleaseLink(release["url"], host)
        || !manifest->contains("notes_url") || !isReleaseLink((*manifest)["notes_url"], host))
        return std::nullopt;
    static const QRegularExpression digest(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-fA-F0-9]{64}")));
    const std::optional<QString> sha256 =
        release.contains("sha256") ? core::stringValue(release["sha256"]) : std::nullopt;
    // A missing digest, or one that is not 64 hexadecimal digits, makes the manifest malformed.
    // The digest itself is not passed on in UpdateInfo.
    if (!sha256 || !digest.match(*sha256).hasMatch())
        return std::nullopt;
    const QUrl url(*core::stringValue(release["url"]), QUrl::StrictMode);
    // Only the path is compared, and the dereference above relies on isReleaseLink having accepted
    // the same value.
    if (!url.path().endsWith(QLatin1String(platform.archiveSuffix)))
        return std::nullopt;
    return UpdateInfo{version, url};
}

QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(bool enabled, std::optional<UpdateHost> host)
{
    if (!enabled || !host)
        co_return std::nullopt;
    const QUrl manifestUrl = host->manifestUrl();
    // Deleted from the event loop (with its reply), never from inside one of the reply's signals.
    auto *manager = new QNetworkAccessManager();
    const auto release = qScopeGuard([manager] { manager->deleteLater(); });
    const QHostAddress address(host->host);
    // A loopback site is reached directly, past any configured proxy. A host name gives a null
    // QHostAddress, so "localhost" needs its own comparison.
    if (host->host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
        manager->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(manifestUrl);
    // Redirects are not followed, so a 3xx answer arrives as such and fails the check for status
    // 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    const auto limit = feedbackTimings().updateLimit;
    // This timeout restarts whenever bytes move, so a slow trickle would never trip it; the wait
    // below limits the whole exchange.
    request.setTransferTimeout(int(limit.count()));
    QNetworkReply *raw = manager->get(request);
    QByteArray body;
    bool rejected = false;
    // Judged on the head, before any of the body is read: a wrong status or a declared length
    // over the limit ends the exchange at once.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, &rejected] {
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (!status.isValid() || status.toInt() != 200
            || (length.isValid() && length.toLongLong() > kMaxManifestBytes)) {
            rejected = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &body, &rejected] {
        if (rejected)
            return;
        body += raw->readAll();
        // A response need not declare its length, so the bytes actually received are counted too.
        if (body.size() > kMaxManifestBytes) {
            rejected = true;
            raw->abort();
        }
    });
    // A reply that has already finished will not emit finished again, and waiting for it would run
    // into the time limit.
    if (!raw->isFinished()) {
        const auto done = co_await qCoro(raw, &QNetworkReply::finished, limit);
        if (!done) {
            // Disconnected first because abort() emits signals at once, and the handlers refer to
            // locals of this coroutine.
            QObject::disconnect(raw, nullptr, nullptr, nullptr);
            raw->abort();
            co_return std::nullopt;
        }
    }
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    if (rejected || raw->error() != QNetworkReply::NoError
        || raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    // Picks up bytes no handler has read yet, which is why the size is checked once more.
    body += raw->readAll();
    if (body.size() > kMaxManifestBytes)
        co_return std::nullopt;
    const QString running = QString::fromLatin1(core::kAppVersion);
    co_return parseManifest(body, *host, running);
}

} // namespace velkarion::feedback
