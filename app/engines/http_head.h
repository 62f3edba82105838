#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velkarion::engines {

// The status line and headers of an HTTP/1.x response, read as its bytes arrive. The end of the
// head is searched for only in bytes not looked at before, and a head larger than kMaxHeadBytes
// (interim 1xx answers included) fails instead of being held.
class HttpHeadReader
{
public:
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

    enum class Framing { Chunked, Length, Close };
    enum class State { Incomplete, Complete, Failed };

    // Looks at `in`, the bytes received and not yet consumed, and removes the head from it once
    // complete; what stays in `in` then is the start of the body.
    State read(QByteArray &in);

    int status() const { return m_status; }
    Framing framing() const { return m_framing; }
    qint64 contentLength() const { return m_contentLength; }
    const QString &error() const { return m_error; }

private:
    State fail(QString error);

    qsizetype m_scanned = 0;  // bytes at the start of `in` known to hold no end of head
    qsizetype m_consumed = 0; // bytes of interim answers already taken
    int m_status = 0;
    Framing m_framing = Framing::Close;
    qint64 m_contentLength = 0;
    QString m_error;
    bool m_failed = false;
};

} // namespace velkarion::engines
