#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace velkarion::engines {

// One HTTP POST and its response body as it streams in. UI thread only.
// headersReceived() comes once the status is known, bytesReady() whenever body bytes can be
// read, finished() exactly once: at the end of the body, on an error, or from abort().
class HttpExchange : public QObject
{
    Q_OBJECT
public:
    struct Header
    {
        QByteArray name;
        QByteArray value;
    };

    enum class Route { Auto, Socket, NetworkManager };

    // Auto: plain http to a loopback host goes over a socket on this thread, anything else
    // through Qt's network access manager (proxies, TLS).
    static std::unique_ptr<HttpExchange> post(const QUrl &url, const QList<Header> &headers,
                                              const QByteArray &body, Route route = Route::Auto);

    virtual std::optional<int> status() const = 0;
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual bool isFinished() const = 0;
    // Why the exchange ended early; none after a complete response.
    virtual std::optional<QString> error() const = 0;
    virtual void abort() = 0;

Q_SIGNALS:
    void headersReceived();
    void bytesReady();
    void finished();
};

} // namespace velkarion::engines
