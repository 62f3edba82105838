#include "core/ulid.h"

#include "core/errors.h"

#include <QRegularExpression>

#include <openssl/rand.h>

namespace velkarion::core {

QString Ulid::create() { return create(nowMicros()); }

QString Ulid::create(Micros time)
{
    std::array<std::uint8_t, 16> random{};
    if (RAND_bytes(random.data(), int(random.size())) != 1)
        throw StateError(QStringLiteral("No secure random source is available"));
    return fromParts(epochMillis(time), random);
}

QString Ulid::fromParts(std::int64_t epochMillis, const std::array<std::uint8_t, 16> &random)
{
    QString id(26, QLatin1Char('0'));
    auto millis = static_cast<std::uint64_t>(epochMillis);
    for (int i = 9; i >= 0; --i) {
        id[i] = QLatin1Char(kAlphabet[millis & 31]);
        millis >>= 5;
    }
    // 256 is a multiple of 32, so the low five bits of a uniform byte are uniform.
    for (int i = 0; i < 16; ++i)
        id[10 + i] = QLatin1Char(kAlphabet[random[i] & 31]);
    return id;
}

bool Ulid::isValid(const QString &id)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-7][0-9A-HJKMNP-TV-Z]{25}")));
    return pattern.match(id).hasMatch();
}

} // namespace velkarion::core
