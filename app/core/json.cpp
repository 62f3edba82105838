#include "core/json.h"


namespace velkarion::core {

QByteArray encodeJsonFile(const Json &value)
{
    return QByteArray::fromStdString(
        value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QByteArray encodeJsonCompact(const Json &value)
{
    return QByteArray::fromStdString(
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

namespace {

// The offset of the bracket that opens one level too many; nullopt when the nesting stays within
// the limit. Exact for valid JSON (brackets inside strings do not count); for anything else the
// parser reports the fault anyway.
std::optional<std::size_t> tooDeepAt(QByteArrayView utf8)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kJsonDepthLimit)
                return std::size_t(i);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<Json> decodeJson(QByteArrayView utf8, std::size_t *errorAt)
{
    // nlohmann's parser itself keeps its nesting on the heap, but the value it builds would later
    // be copied, compared and encoded recursively.
    if (const auto at = tooDeepAt(utf8)) {
        if (errorAt)
            *errorAt = *at + 1;
        return std::nullopt;
    }
    try {
        return Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const Json::parse_error &e) {
        if (errorAt)
            *errorAt = e.byte;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, value = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, value = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, value = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

std::optional<QString> stringValue(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return fromStd(value.get_ref<const std::string &>());
}

} // namespace velkarion::core
