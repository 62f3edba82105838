// config.json as read at start-up: any bytes either load or fail with a format error, and what
// loads is written back in a form that loads again. (Not necessarily to the same file: a
// base_url ending in several slashes loses one at every load, as the format says.)
#include "core/app_config.h"
#include "core/errors.h"
#include "core/json.h"

#include <cstdint>
#include <cstdlib>

using namespace velkarion::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!isValidUtf8(bytes))
        return 0;
    const std::optional<Json> value = decodeJson(bytes);
    if (!value)
        return 0;
    try {
        const AppConfig config = parseConfig(*value);
        const QByteArray written = encodeJsonFile(encodeConfig(config));
        const std::optional<Json> again = decodeJson(written);
        if (!again)
            std::abort();
        try {
            parseConfig(*again);
        } catch (const FormatError &) {
            std::abort();
        }
    } catch (const FormatError &) {
    }
    return 0;
}
