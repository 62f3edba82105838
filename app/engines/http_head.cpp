/*
 * Parses the head of an HTTP/1.x response from a growing buffer and works out how the end of the
 * body will be recognised. The caller appends new bytes to the same buffer and calls read() again
 * while it returns Incomplete; the search offset kept between calls is valid only if nothing is
 * removed from the buffer meanwhile. Failure is final: after fail(), later calls return Failed
 * without looking at the buffer.
 */
#include "engines/http_head.h"

#include <QList>

namespace velkarion::engines {

HttpHeadReader::State HttpHeadReader::fail(QString error)
{
    m_failed = true;
    m_error = std::move(error);
    return State::Failed;
}

HttpHeadReader::State HttpHeadReader::read(QByteArray &in)
{
    if (m_failed)
        return State::Failed;
    // Each turn takes one head. A 1xx answer is dropped and the search goes on behind it, so a 100
    // and a 200 in the same buffer give 200 in a single call.
    for (;;) {
        // The end marker may straddle two reads: look again at the last three bytes seen.
        const qsizetype end = in.indexOf("\r\n\r\n", std::max<qsizetype>(0, m_scanned - 3));
        const qsizetype headSize = end < 0 ? in.size() : end + 4;
        if (m_consumed + headSize > kMaxHeadBytes)
            return fail(QStringLiteral("The response headers are larger than %1 KiB").arg(kMaxHeadBytes / 1024));
        if (end < 0) {
            m_scanned = in.size();
            return State::Incomplete;
        }
        const QList<QByteArray> lines = in.left(end).split('\n');
        in.remove(0, end + 4);
        m_scanned = 0;
        m_consumed += end + 4;
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool ok = false;
        const int code = statusLine.value(1).toInt(&ok);
        if (!statusLine.value(0).startsWith("HTTP/1.") || !ok || code < 100 || code > 999)
            return fail(QStringLiteral("Malformed HTTP response"));
        if (code < 200)
            continue;
        m_framing = Framing::Close;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Chunked wins in either order: it replaces a length seen earlier, and a
            // content-length that follows it is not even parsed.
            if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                m_framing = Framing::Chunked;
            } else if (name == "content-length" && m_framing != Framing::Chunked) {
                const qint64 length = value.toLongLong(&ok);
                if (!ok || length < 0)
                    return fail(QStringLiteral("Malformed HTTP response"));
                m_framing = Framing::Length;
                m_contentLength = length;
            }
        }
        m_status = code;
        return State::Complete;
    }
}

} // namespace velkarion::engines
