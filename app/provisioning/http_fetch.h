#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace velkarion::provisioning {

// One HTTP/1.1 GET over a socket on the calling thread (TLS for https, with the default
// configuration's trusted roots and a host name check), its body read by the caller straight into
// its own memory. No helper thread and no copies between threads; the socket holds at most
// `bufferBytes` of the body, so memory stays flat however fast the server sends. Redirects are
// the caller's to follow: each hop is a new HttpFetch.
class HttpFetch final : public QObject
{
    Q_OBJECT
public:
    using Header = std::pair<QByteArray, QByteArray>;

    HttpFetch(const QUrl &url, const QList<Header> &headers, qint64 bufferBytes);
    ~HttpFetch() override;

    // The final status once the head is in (interim 1xx answers are skipped), else nullopt.
    std::optional<int> status() const { return m_status; }
    // Every value of a response header, in the order received; `name` in lower case.
    QList<QByteArray> headerValues(const QByteArray &name) const;
    // The declared body length, when the body is not chunked.
    std::optional<qint64> contentLength() const;

    // Up to `maxSize` body bytes, framing removed; 0 when none are ready yet.
    qint64 read(char *into, qint64 maxSize);
    // True once the whole body was read, or the exchange ended early (see error()).
    bool isFinished() const { return m_finished; }
    // Why the exchange ended early; none while it runs or after a complete response.
    const std::optional<QString> &error() const { return m_error; }
    // Ends the exchange at once with an error; a second call or one after the end does nothing.
    void abort(const QString &why = QStringLiteral("Operation canceled"));

Q_SIGNALS:
    // Something changed: the head arrived, body bytes can be read, or the exchange ended.
    void activity();

private:
    enum class Framing { Length, Chunked, Close };
    enum class Chunk { Size, Data, Crlf, Trailer };

    void onReadyRead();
    void onClosed();
    void endAfterClose();
    bool readHead();
    bool readChunkFraming();
    void end(std::optional<QString> error);

    QSslSocket m_socket;
    QByteArray m_request;
    int m_pendingStatus = 0; // the status line of the head being read, 0 before it
    std::optional<int> m_status;
    qint64 m_declaredLength = 0;
    QList<Header> m_headers;
    qint64 m_headBytes = 0;
    Framing m_framing = Framing::Close;
    Chunk m_chunk = Chunk::Size;
    qint64 m_remaining = 0;
    bool m_peerClosed = false;
    bool m_finished = false;
    std::optional<QString> m_error;
};

} // namespace velkarion::provisioning
