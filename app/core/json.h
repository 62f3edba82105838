#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace velkarion::core {

// Objects keep their members in insertion order, which every file, prompt and record relies on.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &text) { return text.toStdString(); }
inline QString fromStd(const std::string &text) { return QString::fromStdString(text); }

// The file form: two-space indentation, one member per line, non-ASCII written as itself, no
// trailing newline. Invalid UTF-8 in a string is replaced rather than thrown on.
QByteArray encodeJsonFile(const Json &value);

// Compact form, keys in insertion order, non-ASCII unescaped.
QByteArray encodeJsonCompact(const Json &value);

// Decodes UTF-8 JSON; nullopt when the text is not JSON, with the byte offset of the fault in
// `errorAt` when given. Never throws.
std::optional<Json> decodeJson(QByteArrayView utf8, std::size_t *errorAt = nullptr);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

// The value as text when it is a JSON string.
std::optional<QString> stringValue(const Json &value);

} // namespace velkarion::core
