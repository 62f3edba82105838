#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QUrl;

namespace velkarion::engines {

// True for "localhost" and loopback addresses, which must never go through a proxy.
bool isLoopbackHost(const QString &host);

// A fresh HTTP client for one call; loopback hosts bypass any proxy.
std::unique_ptr<QNetworkAccessManager> makeNetworkManager(const QUrl &url);

struct HttpAnswer
{
    int status = 0;
    QByteArray body;
};

// One GET within `limit` for the whole exchange (redirects are not followed); nullopt on any
// error or time-out. An empty key sends no Authorization header.
QCoro::Task<std::optional<HttpAnswer>> httpGet(QString url, QString bearerKey,
                                               std::chrono::milliseconds limit);

// True when a GET of `url` with the bearer key answers 200–299 within the probe limit.
QCoro::Task<bool> probeAuthorized(QString url, QString key);

// True when `url` (with "/health" appended when missing) answers 200 with {"status": "ok"}.
QCoro::Task<bool> checkHealth(QString url);

} // namespace velkarion::engines
