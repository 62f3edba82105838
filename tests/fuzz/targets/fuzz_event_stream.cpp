// A chat-completion event stream cut into reads at arbitrary places: the lines and what they say
// do not depend on the cuts, and no line held grows beyond the limit.
#include "engines/event_stream.h"

#include <cstdint>
#include <cstdlib>

using namespace velkarion::engines;

namespace {

QString summary(const StreamEvent &event)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(event.done)
        .arg(event.malformed.value_or(QStringLiteral("-")))
        .arg(event.error ? QString::fromUtf8(velkarion::core::encodeJsonCompact(*event.error)) : QStringLiteral("-"))
        .arg(event.finishReason.value_or(QStringLiteral("-")))
        .arg(event.fragment);
}

QStringList readAll(QByteArrayView stream, std::size_t cutEvery)
{
    EventLineReader reader;
    QStringList said;
    const auto onLine = [&](QByteArrayView line) {
        if (line.size() > EventLineReader::kMaxLineBytes)
            std::abort();
        said << summary(readEventLine(line));
        return true;
    };
    for (qsizetype at = 0; at < stream.size(); at += qsizetype(cutEvery)) {
        if (!reader.feed(stream.sliced(at, std::min<qsizetype>(qsizetype(cutEvery), stream.size() - at)), onLine))
            return said << QStringLiteral("too long");
    }
    said << summary(readEventLine(reader.takeRest()));
    return said;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t cut = data[0] % 16 + 1;
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (readAll(stream, cut) != readAll(stream, std::max<std::size_t>(size, 1)))
        std::abort();
    return 0;
}
