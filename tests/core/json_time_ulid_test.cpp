#include "core/json.h"
#include "core/time_format.h"
#include "core/ulid.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace velkarion::core;
using namespace std::chrono;

TEST(JsonFile, IndentsTwoSpacesKeepsOrderAndUnicodeWithoutTrailingNewline)
{
    Json value = Json::object();
    value["zeta"] = "한국어 ✓";
    value["alpha"] = Json::array({1, true});
    value["empty"] = Json::object();
    value["none"] = Json::array();
    value["nested"] = {{"b", nullptr}};
    const QByteArray expected = "{\n"
                                "  \"zeta\": \"한국어 ✓\",\n"
                                "  \"alpha\": [\n"
                                "    1,\n"
                                "    true\n"
                                "  ],\n"
                                "  \"empty\": {},\n"
                                "  \"none\": [],\n"
                                "  \"nested\": {\n"
                                "    \"b\": null\n"
                                "  }\n"
                                "}";
    EXPECT_EQ(encodeJsonFile(value), expected);
    EXPECT_EQ(encodeJsonCompact(value),
              QByteArray(R"({"zeta":"한국어 ✓","alpha":[1,true],"empty":{},"none":[],"nested":{"b":null}})"));
}

TEST(JsonFile, DecodeReportsWhereTheTextBreaks)
{
    std::size_t at = 0;
    EXPECT_FALSE(decodeJson("{\"a\": tru}", &at));
    EXPECT_GT(at, 0u);
    EXPECT_FALSE(decodeJson(""));
    ASSERT_TRUE(decodeJson("[1]"));
    EXPECT_TRUE(decodeJson("[1]")->is_array());
}

TEST(JsonFile, NestingBeyondTheLimitIsMalformedWhateverTheBrackets)
{
    const auto nested = [](int depth, const char *open, const char *inner, const char *close) {
        QByteArray text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    EXPECT_TRUE(decodeJson(nested(kJsonDepthLimit, "[", "1", "]")));
    EXPECT_TRUE(decodeJson(nested(kJsonDepthLimit, "{\"a\":", "1", "}")));
    std::size_t at = 0;
    EXPECT_FALSE(decodeJson(nested(kJsonDepthLimit + 1, "[", "1", "]"), &at));
    EXPECT_EQ(at, std::size_t(kJsonDepthLimit + 1));
    EXPECT_FALSE(decodeJson(nested(kJsonDepthLimit + 1, "{\"a\":", "1", "}")));
    // Deep enough to overflow any stack that recursed over it, and left unclosed.
    EXPECT_FALSE(decodeJson(QByteArray(1'000'000, '[')));
    // Brackets inside strings, escaped quotes included, are text.
    const QByteArray brackets = "[\"\\\"" + QByteArray(1000, '[') + "\"]";
    ASSERT_TRUE(decodeJson(brackets));
    EXPECT_EQ(decodeJson(brackets)->at(0).get<std::string>().size(), 1001u);
}

TEST(TimeFormat, UtcHasMillisecondsAndMicrosecondsOnlyWhenNonZero)
{
    const Micros base{seconds(1765872612)}; // 2025-12-16T08:10:12Z
    EXPECT_EQ(isoUtc(base), QStringLiteral("2025-12-16T08:10:12.000Z"));
    EXPECT_EQ(isoUtc(base + microseconds(345000)), QStringLiteral("2025-12-16T08:10:12.345Z"));
    EXPECT_EQ(isoUtc(base + microseconds(345007)), QStringLiteral("2025-12-16T08:10:12.345007Z"));
    EXPECT_EQ(isoUtc(base + microseconds(1)), QStringLiteral("2025-12-16T08:10:12.000001Z"));
}

TEST(TimeFormat, LocalHasNoZoneDesignator)
{
    const Micros time{seconds(1765872612) + microseconds(5)};
    const QString text = isoLocal(time);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.000005$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(1765872612000);
    EXPECT_TRUE(text.startsWith(local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))));
}

TEST(Ulid, EncodesMillisecondsMostSignificantFirst)
{
    std::array<std::uint8_t, 16> zeros{};
    EXPECT_EQ(Ulid::fromParts(0, zeros), QStringLiteral("00000000000000000000000000"));
    // 1469918176385 ms is "01ARYZ6S41" in Crockford base 32.
    std::array<std::uint8_t, 16> random{};
    for (int i = 0; i < 16; ++i)
        random[i] = std::uint8_t(i * 2 + 32); // high bits must be ignored
    EXPECT_EQ(Ulid::fromParts(1469918176385, random),
              QStringLiteral("01ARYZ6S4102468ACEGJMPRTWY"));
}

TEST(Ulid, CreatedIdsAreValidDistinctAndSortByTime)
{
    QSet<QString> seen;
    QString previous;
    Micros time{seconds(1765872612)};
    for (int i = 0; i < 200; ++i) {
        time += milliseconds(1);
        const QString id = Ulid::create(time);
        EXPECT_TRUE(Ulid::isValid(id)) << id.toStdString();
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
        EXPECT_LT(previous, id);
        previous = id;
    }
    EXPECT_TRUE(Ulid::isValid(Ulid::create()));
}

TEST(Ulid, Validation)
{
    struct Case
    {
        const char *id;
        bool valid;
    } cases[] = {
        {"01ARYZ6S4102468ACEGJMPRTWY", true},
        {"7ZZZZZZZZZZZZZZZZZZZZZZZZZ", true},
        {"8ZZZZZZZZZZZZZZZZZZZZZZZZZ", false}, // beyond 48 bits of time
        {"01ARYZ6S4102468ACEGJMPRTW", false},  // 25 characters
        {"01ARYZ6S4102468ACEGJMPRTWYZ", false},
        {"01ARYZ6S4102468ACEGJMPRTWI", false}, // no I, L, O, U
        {"01ARYZ6S4102468ACEGJMPRTWL", false},
        {"01ARYZ6S4102468ACEGJMPRTWO", false},
        {"01ARYZ6S4102468ACEGJMPRTWU", false},
        {"01aryz6s4102468acegjmprtwy", false},
        {"01ARYZ6S4102468ACEGJMPRTW\n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Ulid::isValid(QString::fromUtf8(c.id)), c.valid) << c.id;
}

TEST(JsonFile, Utf8Validation)
{
    struct Case
    {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {"한국어 ✓ \xF0\x9F\x98\x80", true}, // 2-, 3- and 4-byte forms
        {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
        {"\x80", false},                     // stray continuation byte
        {"\xC0\xAF", false},                 // overlong '/'
        {"\xE0\x80\xAF", false},             // overlong, 3 bytes
        {"\xED\xA0\x80", false},             // surrogate
        {"\xF4\x90\x80\x80", false},         // beyond U+10FFFF
        {"ok \xE2\x82", false},              // cut short
        {"\xFF", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().constData();
}
