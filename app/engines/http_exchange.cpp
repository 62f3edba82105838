/*
 * Sends one POST and reports the answer through signals as it arrives, over one of two transports
 * behind the same interface. HttpExchange::post() picks the transport: a plain socket for
 * unencrypted loopback requests, QNetworkAccessManager for the rest unless the route says
 * otherwise. The socket version does its own HTTP: onReadyRead() collects bytes in m_in,
 * parseHead() settles the status and framing, and parseBody() moves decoded bytes to m_body, where
 * read() takes them. Its endings all pass through end(), which emits finished() once.
 */
#include "engines/http_exchange.h"

#include "engines/http_get.h"
#include "engines/http_head.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

namespace velkarion::engines {

namespace {

// Through QNetworkAccessManager: any scheme, proxies, TLS.
class ReplyExchange final : public HttpExchange
{
public:
    ReplyExchange(const QUrl &url, const QList<Header> &headers, const QByteArray &body)
        : m_manager(makeNetworkManager(url))
    {
        // Zero switches off Qt's own transfer timeout, so a long pause between fragments does not
        // end the reply here.
        m_manager->setTransferTimeout(0);
        QNetworkRequest request(url);
        // A redirect comes back as its 3xx status; the body and headers are not sent on to another
        // address.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        for (const Header &header : headers)
            request.setRawHeader(header.name, header.value);
        m_reply.reset(m_manager->post(request, body));
        // Metadata can change before there is an HTTP status, so the signal waits for one.
        connect(m_reply.get(), &QNetworkReply::metaDataChanged, this, [this] {
            if (status())
                Q_EMIT headersReceived();
        });
        connect(m_reply.get(), &QNetworkReply::readyRead, this, &HttpExchange::bytesReady);
        connect(m_reply.get(), &QNetworkReply::finished, this, &HttpExchange::finished);
    }
    ~ReplyExchange() override
    {
        // Disconnect first: abort() emits finished(), which would otherwise be passed on from an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }

    std::optional<int> status() const override
    {
        const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt;
    }
    QByteArray read(qint64 maxSize) override { return m_reply->read(maxSize); }
    bool isFinished() const override { return m_reply->isFinished(); }
    std::optional<QString> error() const override
    {
        // An HTTP error status is an answer, not a transport failure.
        const auto code = m_reply->error();
        // Codes from ContentAccessDenied upwards describe the answer, lower ones the connection or
        // proxy. A 404 with its status gives no error here, but a connection lost after a 200
        // does.
        if (code == QNetworkReply::NoError || (code >= QNetworkReply::ContentAccessDenied && status()))
            return std::nullopt;
        return m_reply->errorString();
    }
    void abort() override
    {
        if (!m_reply->isFinished())
            m_reply->abort();
    }

private:
    // Declared before m_reply so that it is destroyed after it. The manager is the reply's parent
    // and would otherwise delete it first, leaving m_reply to delete it again.
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<QNetworkReply> m_reply;
};

// HTTP/1.1 over a socket on this thread: no helper thread and no copies between threads, so a
// fragment is in our hands as soon as its packet is.
class SocketExchange final : public HttpExchange
{
public:
    SocketExchange(const QUrl &url, const QList<Header> &headers, const QByteArray &body)
    {
        const int port = url.port(80);
        // Path and query stay percent-encoded, as the request line needs: path /v1/chat with query
        // a=1 gives "/v1/chat?a=1", and an empty path becomes "/".
        QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
        m_request = "POST " + target + " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toUtf8() + ':'
                    + QByteArray::number(port) + "\r\n";
        for (const Header &header : headers)
            m_request += header.name + ": " + header.value + "\r\n";
        // Content-Length counts bytes, not characters. "Connection: close" fits the one exchange
        // per socket, which end() closes.
        m_request += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

        connect(&m_socket, &QTcpSocket::connected, this, [this] {
            // Set once connected, because the option needs an open socket. It turns off the delay
            // that gathers small packets, and flush() starts sending without waiting for the event
            // loop.
            m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            m_socket.write(m_request);
            m_socket.flush();
        });
        connect(&m_socket, &QTcpSocket::readyRead, this, &SocketExchange::onReadyRead);
        connect(&m_socket, &QTcpSocket::disconnected, this, &SocketExchange::onDisconnected);
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // The peer closing may be the regular end of the body, so onDisconnected() decides.
            // The disconnected signal that follows finds m_finished set and does nothing.
            if (error == QAbstractSocket::RemoteHostClosedError)
                return onDisconnected();
            end(m_socket.errorString());
        });
        m_socket.connectToHost(url.host(), quint16(port));
    }
    ~SocketExchange() override
    {
        m_socket.disconnect(this);
        m_socket.abort();
    }

    std::optional<int> status() const override { return m_status; }
    QByteArray read(qint64 maxSize) override
    {
        // Still works after finished(), since end() leaves m_body alone.
        const QByteArray taken = m_body.left(maxSize);
        m_body.remove(0, taken.size());
        return taken;
    }
    bool isFinished() const override { return m_finished; }
    std::optional<QString> error() const override { return m_error; }
    void abort() override { end(QStringLiteral("Operation canceled")); }

private:
    using Framing = HttpHeadReader::Framing;
    enum class Chunk { Size, Data, Crlf };

    void onReadyRead()
    {
        if (m_finished)
            return;
        m_in += m_socket.readAll();
        if (!m_status && !parseHead())
            return;
        const qsizetype before = m_body.size();
        const bool complete = parseBody();
        // Signalled before end(), so a listener can take the last bytes before it hears
        // finished(). If it aborts here, the later end() has no effect.
        if (m_body.size() > before)
            Q_EMIT bytesReady();
        if (complete)
            end(std::nullopt);
    }

    void onDisconnected()
    {
        if (m_finished)
            return;
        // Without a length or chunks, the close itself marks the end of the body. In the other
        // framings a complete body has already called end(), so getting here means it was cut
        // short.
        if (m_status && m_framing == Framing::Close)
            return end(std::nullopt);
        end(QStringLiteral("The connection closed before the response was complete"));
    }

    // Reads the status line and headers; false while they are incomplete. Interim 1xx answers
    // are skipped.
    bool parseHead()
    {
        switch (m_head.read(m_in)) {
        case HttpHeadReader::State::Incomplete:
            return false;
        case HttpHeadReader::State::Failed:
            end(m_head.error());
            return false;
        case HttpHeadReader::State::Complete:
            break;
        }
        m_framing = m_head.framing();
        m_remaining = m_head.contentLength();
        m_status = m_head.status();
        Q_EMIT headersReceived();
        // A listener may have aborted during headersReceived(); the body is then left unread.
        return !m_finished;
    }

    // Moves decoded body bytes from m_in to m_body; true once the body is complete.
    bool parseBody()
    {
        switch (m_framing) {
        case Framing::Close:
            // The end cannot be seen in the bytes, so this is never complete here;
            // onDisconnected() finishes it.
            m_body += std::exchange(m_in, {});
            return false;
        case Framing::Length: {
            // With 10 bytes announced and 4 received, 4 are moved and 6 remain. A length of 0 is
            // complete at once.
            const qsizetype take = qsizetype(std::min<qint64>(m_remaining, m_in.size()));
            m_body += m_in.left(take);
            m_in.remove(0, take);
            m_remaining -= take;
            return m_remaining <= 0;
        }
        case Framing::Chunked:
            break;
        }
        // Chunk state outlives the call, so a chunk may be split anywhere between reads. For
        // "5\r\nhello\r\n0\r\n\r\n", Size reads 5 and moves to 3, Data takes "hello" up to 8, Crlf
        // moves to 10, and Size reads 0 and ends the body.
        qsizetype at = 0;
        for (;;) {
            if (m_chunk == Chunk::Size) {
                const qsizetype end = m_in.indexOf("\r\n", at);
                if (end < 0) {
                    // A size line is a few hex digits; one without end is not a response.
                    if (m_in.size() - at > kMaxChunkSizeLine) {
                        // Written with this-> because the local variable end hides the method.
                        this->end(QStringLiteral("Malformed chunked response"));
                        return false;
                    }
                    break;
                }
                // The size is hexadecimal and may carry an extension: "1a;x=y" is cut to "1a",
                // which is 26 bytes.
                QByteArray size = m_in.mid(at, end - at);
                if (const qsizetype semicolon = size.indexOf(';'); semicolon >= 0)
                    size.truncate(semicolon);
                bool ok = false;
                m_remaining = size.trimmed().toLongLong(&ok, 16);
                at = end + 2;
                // The conversion accepts a minus sign, so negative sizes need their own check.
                if (!ok || m_remaining < 0) {
                    this->end(QStringLiteral("Malformed chunked response"));
                    return false;
                }
                if (m_remaining == 0) {
                    m_in.clear();
                    return true; // trailers, if any, do not matter to us
                }
                m_chunk = Chunk::Data;
            } else if (m_chunk == Chunk::Data) {
                const qsizetype take = qsizetype(std::min<qint64>(m_remaining, m_in.size() - at));
                if (take == 0)
                    break;
                m_body.append(m_in.constData() + at, take);
                at += take;
                m_remaining -= take;
                if (m_remaining == 0)
                    m_chunk = Chunk::Crlf;
            } else {
                // The line break after the data may itself be split between two reads; wait for
                // both bytes.
                if (m_in.size() - at < 2)
                    break;
                at += 2;
                m_chunk = Chunk::Size;
            }
        }
        // Drops what was decoded, so the next call starts at 0 with the unfinished rest.
        m_in.remove(0, at);
        return false;
    }

    void end(std::optional<QString> error)
    {
        if (m_finished)
            return;
        // Set before m_socket.abort(), whose disconnected signal would otherwise come back in
        // through onDisconnected() and report a second ending. The first call decides the error;
        // later ones are ignored.
        m_finished = true;
        m_error = std::move(error);
        m_socket.abort();
        Q_EMIT finished();
    }

    static constexpr qsizetype kMaxChunkSizeLine = 4096;

    QTcpSocket m_socket;
    HttpHeadReader m_head;
    // Kept as a member because it is written only once the connection stands.
    QByteArray m_request;
    QByteArray m_in;
    QByteArray m_body;
    std::optional<int> m_status;
    std::optional<QString> m_error;
    Framing m_framing = Framing::Close;
    Chunk m_chunk = Chunk::Size;
    // Bytes still to come: of the whole body with a length, of the current chunk when chunked.
    qint64 m_remaining = 0;
    bool m_finished = false;
};

} // namespace

std::unique_ptr<HttpExchange> HttpExchange::post(const QUrl &url, const QList<Header> &headers,
                                                 const QByteArray &body, Route route)
{
    // An https address on loopback does not count as local, since the socket route speaks no TLS.
    const bool local = url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
    if (route == Route::Socket || (route == Route::Auto && local))
        return std::make_unique<SocketExchange>(url, headers, body);
    return std::make_unique<ReplyExchange>(url, headers, body);
}

} // namespace velkarion::engines
