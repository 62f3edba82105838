#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace velkarion::engines {

// Splits a streamed body into lines as its bytes arrive. Each byte is looked at once, however
// the stream is cut into reads, and a line may not grow beyond kMaxLineBytes: a peer that never
// sends a line break cannot make us hold more than that.
class EventLineReader
{
public:
    // Far above any real event (a whole answer in one event stays well below it).
    static constexpr qsizetype kMaxLineBytes = 8 * 1024 * 1024;

    // Hands every complete line to `onLine` (without its line break) until `onLine` returns
    // false. False when a line outgrew the limit; nothing more is read then.
    bool feed(QByteArrayView bytes, const std::function<bool(QByteArrayView)> &onLine);
    // The unfinished last line, at the end of the stream.
    QByteArray takeRest();

    static QString tooLongText();

private:
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes of m_buffer known to hold no line break
    bool m_failed = false;
};

// What one line of a chat-completion event stream says.
struct StreamEvent
{
    bool done = false;                   // the "[DONE]" marker
    std::optional<QString> malformed;    // why the line cannot be read
    std::optional<core::Json> error;     // the "error" member the service sent
    std::optional<QString> finishReason; // a finish_reason that is a string
    QString fragment;                    // generated text, possibly empty
};

// Reads one line ("data: {...}"); lines that carry no data say nothing. Never throws.
StreamEvent readEventLine(QByteArrayView line);

} // namespace velkarion::engines
