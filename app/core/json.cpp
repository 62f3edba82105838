#include "core/json.h"

#include <QStringDecoder>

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

std::optional<Json> decodeJson(const QByteArray &utf8, std::size_t *errorAt)
{
    try {
        return Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const Json::parse_error &e) {
        if (errorAt)
            *errorAt = e.byte;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

std::optional<QString> stringValue(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return fromStd(value.get_ref<const std::string &>());
}

} // namespace velkarion::core
