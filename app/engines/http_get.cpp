/*
 * Fetches small HTTP answers in coroutines and builds two yes/no questions on top: does a server
 * accept a key, and is it healthy. Both questions go through httpGet(), which turns an unusable
 * URL, a time-out, an oversized body or a missing response into nullopt. An HTTP error status such
 * as 401 still counts as an answer, so callers have to look at the status themselves.
 */
#include "engines/http_get.h"

#include "core/json.h"
#include "engines/engine_timings.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace velkarion::engines {

namespace {
constexpr qint64 kMaxGetBytes = 4 * 1024 * 1024;
} // namespace

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::unique_ptr<QNetworkAccessManager> makeNetworkManager(const QUrl &url)
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    if (isLoopbackHost(url.host()))
        manager->setProxy(QNetworkProxy::NoProxy);
    return manager;
}

QCoro::Task<std::optional<HttpAnswer>> httpGet(QString url, QString bearerKey,
                                               std::chrono::milliseconds limit)
{
    const QUrl target(url);
    // Relative text such as "health" is a valid QUrl, hence the separate test for a scheme.
    if (!target.isValid() || target.scheme().isEmpty())
        co_return std::nullopt;
    auto manager = makeNetworkManager(target);
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!bearerKey.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearerKey.toUtf8());
    // Declared after the manager so that it is destroyed first: the manager is the parent of its
    // replies and would otherwise delete this one before the pointer does.
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    // The answers fetched this way are small; a peer that sends more is cut off, not buffered.
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 received, qint64) {
        // The flag is set before abort(), because aborting finishes the reply and can resume the
        // coroutine that reads it.
        if (received > kMaxGetBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply that has already finished does not emit the signal again, and the wait would run to
    // its limit.
    if (!reply->isFinished()) {
        const auto finished = co_await qCoro(reply.get(), &QNetworkReply::finished, limit);
        if (!finished) {
            reply->abort();
            co_return std::nullopt;
        }
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || tooLarge)
        co_return std::nullopt;
    co_return HttpAnswer{status.toInt(), reply->readAll()};
}

QCoro::Task<bool> probeAuthorized(QString url, QString key)
{
    const auto limit = engineTimings().probe;
    const auto answer = co_await httpGet(url, key, limit);
    co_return answer && answer->status >= 200 && answer->status <= 299;
}

QCoro::Task<bool> checkHealth(QString url)
{
    if (!url.endsWith(QLatin1String("/health")))
        url += QStringLiteral("/health");
    // Named arguments only: GCC 12 may destroy temporaries in an awaited call twice.
    const QString noKey;
    const auto limit = engineTimings().health;
    const auto answer = co_await httpGet(url, noKey, limit);
    if (!answer || answer->status != 200 || !core::isValidUtf8(answer->body))
        co_return false;
    const auto value = core::decodeJson(answer->body);
    co_return value && value->is_object() && value->contains("status")
        && (*value)["status"] == "ok";
}

} // namespace velkarion::engines
