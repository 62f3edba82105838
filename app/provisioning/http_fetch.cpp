#include "provisioning/http_fetch.h"

#include "core/version.h"

#include <QSslConfiguration>

#include <algorithm>

namespace velkarion::provisioning {

namespace {

// A head larger than this (interim answers included) is refused instead of being held.
constexpr qint64 kMaxHeadBytes = 64 * 1024;
// A chunk-size line is a few hex digits and perhaps an extension.
constexpr qint64 kMaxChunkLine = 4096;

QString malformed() { return QStringLiteral("Malformed HTTP response"); }

} // namespace

HttpFetch::HttpFetch(const QUrl &url, const QList<Header> &headers, qint64 bufferBytes)
{
    const bool secure = url.scheme() == QLatin1String("https");
    const int port = url.port(secure ? 443 : 80);
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    const QByteArray address = host;
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0 && url.port() != (secure ? 443 : 80))
        host += ':' + QByteArray::number(port);
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    m_request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: Velkarion/"
                + core::kAppVersion + "\r\n";
    for (const Header &header : headers)
        m_request += header.first + ": " + header.second + "\r\n";
    m_request += "Connection: close\r\n\r\n";

    m_socket.setReadBufferSize(bufferBytes);
    const auto send = [this] {
        m_socket.write(m_request);
        Q_EMIT activity();
    };
    connect(&m_socket, secure ? &QSslSocket::encrypted : &QSslSocket::connected, this, send);
    connect(&m_socket, &QSslSocket::readyRead, this, &HttpFetch::onReadyRead);
    connect(&m_socket, &QSslSocket::disconnected, this, &HttpFetch::onClosed);
    connect(&m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return onClosed();
        end(m_socket.errorString());
    });
    if (secure) {
        QSslConfiguration config = m_socket.sslConfiguration();
        config.setAllowedNextProtocols({QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
        m_socket.setSslConfiguration(config);
        m_socket.connectToHostEncrypted(QString::fromUtf8(address), quint16(port));
    } else {
        m_socket.connectToHost(QString::fromUtf8(address), quint16(port));
    }
}

HttpFetch::~HttpFetch()
{
    m_socket.disconnect(this);
    m_socket.abort();
}

QList<QByteArray> HttpFetch::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const Header &header : m_headers) {
        if (header.first == name)
            values.append(header.second);
    }
    return values;
}

std::optional<qint64> HttpFetch::contentLength() const
{
    if (!m_status || m_framing != Framing::Length)
        return std::nullopt;
    return m_declaredLength;
}

void HttpFetch::abort(const QString &why) { end(why); }

void HttpFetch::onReadyRead()
{
    if (m_finished)
        return;
    if (!m_status && !readHead())
        return;
    Q_EMIT activity();
}

void HttpFetch::onClosed()
{
    m_peerClosed = true;
    if (m_finished)
        return;
    if (!m_status)
        readHead();
    // Bytes still buffered are the caller's to read first; read() ends the exchange after them.
    if (m_status && m_socket.bytesAvailable() > 0)
        return Q_EMIT activity();
    endAfterClose();
}

void HttpFetch::endAfterClose()
{
    if (m_status && m_framing == Framing::Close)
        return end(std::nullopt);
    end(QStringLiteral("The connection closed before the response was complete"));
}

// Takes the head line by line from the socket, leaving the body where it is; true once complete.
bool HttpFetch::readHead()
{
    while (!m_finished && m_socket.canReadLine()) {
        const QByteArray line = m_socket.readLine(kMaxHeadBytes + 1);
        m_headBytes += line.size();
        if (m_headBytes > kMaxHeadBytes) {
            end(QStringLiteral("The response headers are larger than %1 KiB").arg(kMaxHeadBytes / 1024));
            return false;
        }
        const QByteArray text = line.trimmed();
        if (m_pendingStatus == 0) {
            const QList<QByteArray> parts = text.split(' ');
            bool ok = false;
            const int code = parts.value(1).toInt(&ok);
            if (!parts.value(0).startsWith("HTTP/1.") || !ok || code < 100 || code > 999) {
                end(malformed());
                return false;
            }
            m_pendingStatus = code;
            m_headers.clear();
            continue;
        }
        if (!text.isEmpty()) {
            const qsizetype colon = text.indexOf(':');
            if (colon > 0)
                m_headers.append({text.left(colon).trimmed().toLower(), text.mid(colon + 1).trimmed()});
            continue;
        }
        // The end of a head; an interim answer is followed by another.
        const int code = std::exchange(m_pendingStatus, 0);
        if (code < 200)
            continue;
        m_framing = Framing::Close;
        for (const Header &header : m_headers) {
            if (header.first == "transfer-encoding" && header.second.toLower().contains("chunked"))
                m_framing = Framing::Chunked;
        }
        if (m_framing != Framing::Chunked) {
            const QList<QByteArray> lengths = headerValues("content-length");
            if (!lengths.isEmpty()) {
                bool ok = false;
                m_declaredLength = lengths.front().toLongLong(&ok);
                if (!ok || m_declaredLength < 0 || lengths.count(lengths.front()) != lengths.size()) {
                    end(malformed());
                    return false;
                }
                m_framing = Framing::Length;
                m_remaining = m_declaredLength;
            }
        }
        if (code == 204 || code == 304) {
            m_framing = Framing::Length;
            m_remaining = 0;
        }
        m_status = code;
        if (m_framing == Framing::Length && m_remaining == 0)
            end(std::nullopt);
        return true;
    }
    if (!m_finished && m_socket.bytesAvailable() + m_headBytes > kMaxHeadBytes)
        end(QStringLiteral("The response headers are larger than %1 KiB").arg(kMaxHeadBytes / 1024));
    return false;
}

// Steps over chunk-size lines, the line ends after chunk data and the trailers; false when it
// needs more bytes first.
bool HttpFetch::readChunkFraming()
{
    if (m_chunk == Chunk::Crlf) {
        if (m_socket.bytesAvailable() < 2)
            return false;
        char end[2];
        if (m_socket.read(end, 2) != 2 || end[0] != '\r' || end[1] != '\n') {
            this->end(QStringLiteral("Malformed chunked response"));
            return false;
        }
        m_chunk = Chunk::Size;
        return true;
    }
    if (!m_socket.canReadLine()) {
        if (m_socket.bytesAvailable() > kMaxChunkLine)
            end(QStringLiteral("Malformed chunked response"));
        return false;
    }
    QByteArray line = m_socket.readLine(kMaxChunkLine + 1);
    if (m_chunk == Chunk::Trailer) {
        // Trailers do not matter to a download; the empty line ends the response.
        if (line.trimmed().isEmpty())
            end(std::nullopt);
        return !m_finished;
    }
    if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
        line.truncate(semicolon);
    bool ok = false;
    m_remaining = line.trimmed().toLongLong(&ok, 16);
    if (!ok || m_remaining < 0) {
        end(QStringLiteral("Malformed chunked response"));
        return false;
    }
    m_chunk = m_remaining == 0 ? Chunk::Trailer : Chunk::Data;
    return true;
}

qint64 HttpFetch::read(char *into, qint64 maxSize)
{
    qint64 total = 0;
    while (m_status && !m_finished && total < maxSize) {
        if (m_framing == Framing::Chunked && m_chunk != Chunk::Data) {
            if (!readChunkFraming())
                break;
            continue;
        }
        qint64 want = maxSize - total;
        if (m_framing != Framing::Close)
            want = std::min(want, m_remaining);
        const qint64 got = m_socket.read(into + total, want);
        if (got < 0) {
            end(m_socket.errorString());
            break;
        }
        total += got;
        if (m_framing != Framing::Close) {
            m_remaining -= got;
            if (m_remaining == 0) {
                if (m_framing == Framing::Length)
                    end(std::nullopt);
                else
                    m_chunk = Chunk::Crlf;
                continue;
            }
        }
        if (got == 0)
            break;
    }
    if (!m_finished && m_peerClosed && m_socket.bytesAvailable() == 0)
        endAfterClose();
    return total;
}

void HttpFetch::end(std::optional<QString> error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = std::move(error);
    m_socket.abort();
    Q_EMIT activity();
}

} // namespace velkarion::provisioning
