/*
 * Turns the bytes of a streamed answer into lines, and a line into a StreamEvent. feed() keeps an
 * unfinished line in m_buffer from one call to the next, and takeRest() hands that remainder over
 * once the stream has ended. readEventLine() keeps no state: it strips the framing of one line and
 * passes the payload to readPayload(), which reports trouble inside the event instead of throwing.
 */
#include "engines/event_stream.h"

#include <QCoreApplication>

#include <cctype>

namespace velkarion::engines {

using core::Json;

bool EventLineReader::feed(QByteArrayView bytes, const std::function<bool(QByteArrayView)> &onLine)
{
    if (m_failed)
        return false;
    m_buffer.append(bytes.data(), bytes.size());
    // A view into m_buffer, so the lines given to onLine are valid only during that call, and
    // onLine must not feed this same reader.
    const QByteArrayView buffer(m_buffer);
    qsizetype start = 0;
    bool more = true;
    bool tooLong = false;
    // The search skips bytes already scanned. After "ab", m_scanned is 2; feeding "c\nd" searches
    // from 2, finds the break at 3, hands over "abc" and keeps "d".
    for (qsizetype end; more && (end = buffer.indexOf('\n', std::max(start, m_scanned))) >= 0;
         start = end + 1) {
        // However the stream was cut into reads, a line longer than the limit fails.
        if (end - start > kMaxLineBytes) {
            tooLong = true;
            break;
        }
        more = onLine(buffer.sliced(start, end - start));
    }
    // A stop asked for by onLine is no failure: the unread bytes are dropped and the result is
    // still true.
    if (!more) {
        m_buffer.clear();
        m_scanned = 0;
        return true;
    }
    if (!tooLong) {
        m_buffer.remove(0, start);
        m_scanned = m_buffer.size();
        tooLong = m_buffer.size() > kMaxLineBytes;
    }
    if (tooLong) {
        // The failure sticks, so later calls return false at once; squeeze() also gives back the
        // memory of the oversized line.
        m_failed = true;
        m_buffer.clear();
        m_buffer.squeeze();
        m_scanned = 0;
        return false;
    }
    return true;
}

QByteArray EventLineReader::takeRest()
{
    m_scanned = 0;
    return std::exchange(m_buffer, {});
}

QString EventLineReader::tooLongText()
{
    return QStringLiteral("A line of the response is longer than %1 MiB").arg(kMaxLineBytes / (1024 * 1024));
}

namespace {

StreamEvent malformed(QString why)
{
    StreamEvent event;
    event.malformed = std::move(why);
    return event;
}

StreamEvent readPayload(QByteArrayView rest)
{
    StreamEvent event;
    if (rest == "[DONE]") {
        event.done = true;
        return event;
    }
    const std::optional<Json> value = core::decodeJson(rest);
    if (!value || !value->is_object())
        return malformed(QStringLiteral("Malformed event data: ")
                         + QString::fromUtf8(rest.first(std::min<qsizetype>(rest.size(), 120))));
    // An error that is not null wins over choices in the same event; "error": null counts as no
    // error.
    if (const auto error = value->find("error"); error != value->end() && !error->is_null()) {
        event.error = *error;
        return event;
    }
    const auto choices = value->find("choices");
    if (choices == value->end() || !choices->is_array() || choices->empty())
        return event;
    const Json &choice = choices->front();
    if (!choice.is_object())
        return malformed(QStringLiteral("Malformed event data: a choice is not an object"));
    // Read before delta, so a closing event with a finish_reason and no delta still reports its
    // reason.
    if (const auto reason = choice.find("finish_reason"); reason != choice.end()) {
        if (reason->is_string())
            event.finishReason = core::fromStd(reason->get<std::string>());
        else if (!reason->is_null())
            return malformed(QStringLiteral("Malformed event data: finish_reason"));
    }
    const auto delta = choice.find("delta");
    if (delta == choice.end() || delta->is_null())
        return event;
    if (!delta->is_object())
        return malformed(QStringLiteral("Malformed event data: delta"));
    const auto content = delta->find("content");
    if (content != delta->end() && content->is_string())
        event.fragment = core::fromStd(content->get_ref<const std::string &>());
    return event;
}

} // namespace

StreamEvent readEventLine(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    // Checked before the prefix, so bad bytes fail even on a line that carries no data.
    if (!core::isValidUtf8(line))
        return malformed(QStringLiteral("Malformed UTF-8 in the response"));
    if (!line.startsWith("data:"))
        return {};
    // The space after the colon is optional: "data:[DONE]" and "data: [DONE]" both end up as
    // "[DONE]".
    QByteArrayView rest = line.sliced(5);
    while (!rest.isEmpty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest = rest.sliced(1);
    if (!rest.isEmpty() && static_cast<unsigned char>(rest.front()) >= 0x80) {
        // Rare: white space outside ASCII before the payload.
        const QByteArray trimmed = QString::fromUtf8(rest).trimmed().toUtf8();
        return readPayload(trimmed);
    }
    return readPayload(rest);
}

} // namespace velkarion::engines
