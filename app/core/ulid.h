#pragma once

#include "core/time_format.h"

#include <QString>

#include <array>
#include <cstdint>

namespace velkarion::core {

// 26-character identifiers in Crockford base 32: ten characters of creation time in whole
// milliseconds, then sixteen random characters. They sort by creation time.
class Ulid final
{
public:
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

    // A new id from the current time and a cryptographically secure random source.
    static QString create();
    static QString create(Micros time);
    // The id for a given time and sixteen 5-bit values (only the low five bits of each are used).
    static QString fromParts(std::int64_t epochMillis, const std::array<std::uint8_t, 16> &random);
    static bool isValid(const QString &id);
};

} // namespace velkarion::core
