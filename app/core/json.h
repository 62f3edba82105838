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

// How deep arrays and objects may nest in JSON from outside. Far above anything we read, and far
// below what the recursive copy, comparison and encoding of a value can take on the stack.
inline constexpr int kJsonDepthLimit = 64;

// Decodes UTF-8 JSON; nullopt when the text is not JSON or nests deeper than kJsonDepthLimit,
// with the byte offset of the fault in `errorAt` when given. Never throws, and nothing in it
// recurses, so hostile input cannot exhaust the stack. Every JSON from outside comes through here.
std::optional<Json> decodeJson(QByteArrayView utf8, std::size_t *errorAt = nullptr);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

// The value as text when it is a JSON string.
std::optional<QString> stringValue(const Json &value);

} // namespace velkarion::core
