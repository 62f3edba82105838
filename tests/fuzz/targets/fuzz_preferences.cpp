// preferences.json as read at start-up: any bytes are a map, a damaged file or a type error, and
// every reader of a key answers without crashing.
#include "core/app_preferences.h"
#include "core/errors.h"
#include "core/json.h"

#include <cstdint>

using namespace velkarion::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!isValidUtf8(bytes))
        return 0;
    std::optional<Json> value = decodeJson(bytes);
    if (!value || !value->is_object())
        return 0;
    AppPreferences preferences(std::move(*value));
    try {
        preferences.checkTypes();
    } catch (const FormatError &) {
        return 0;
    }
    (void)preferences.uiLanguage();
    (void)preferences.updatesEnabled();
    (void)preferences.outputLanguages();
    (void)preferences.lastLang();
    (void)preferences.toneLevel(QStringLiteral("ko"));
    (void)preferences.lastTarget();
    (void)preferences.lastFormat();
    (void)preferences.alwaysOnTop();
    (void)preferences.themeMode();
    (void)encodeJsonFile(preferences.map());
    return 0;
}
