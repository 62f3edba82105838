// The head of an HTTP response cut into reads at arbitrary places: the outcome does not depend
// on the cuts, the head never holds more than its limit, and what follows it is left untouched.
#include "engines/http_head.h"

#include <cstdint>
#include <cstdlib>

using namespace velkarion::engines;

namespace {

struct Outcome
{
    HttpHeadReader::State state = HttpHeadReader::State::Incomplete;
    int status = 0;
    int framing = 0;
    qint64 length = 0;
    QByteArray rest;
    bool operator==(const Outcome &) const = default;
};

Outcome readHead(QByteArrayView response, qsizetype cutEvery)
{
    HttpHeadReader reader;
    QByteArray in;
    Outcome outcome;
    for (qsizetype at = 0; at < response.size(); at += cutEvery) {
        in.append(response.sliced(at, std::min(cutEvery, response.size() - at)));
        outcome.state = reader.read(in);
        if (in.size() > HttpHeadReader::kMaxHeadBytes + cutEvery)
            std::abort();
        if (outcome.state != HttpHeadReader::State::Incomplete) {
            in.append(response.sliced(std::min(response.size(), at + cutEvery)));
            break;
        }
    }
    if (outcome.state == HttpHeadReader::State::Complete) {
        outcome.status = reader.status();
        outcome.framing = int(reader.framing());
        outcome.length = reader.contentLength();
        outcome.rest = in;
        if (outcome.status < 200 || outcome.status > 999)
            std::abort();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype cut = data[0] % 32 + 1;
    const QByteArrayView response(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Outcome whole = readHead(response, std::max<qsizetype>(response.size(), 1));
    if (!(readHead(response, cut) == whole))
        std::abort();
    return 0;
}
