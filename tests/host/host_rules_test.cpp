#include "channel_arguments.h"
#include "common/capture_worker.h"
#include "common/hotkey_chord.h"
#include "common/instance_key.h"
#include "common/window_rules.h"

#include "test_support.h"

#include <QDir>

#include <limits>

using namespace velkarion::host;

TEST(InstanceKey, SameFolderSameKeyOtherFolderOtherKey)
{
    struct Case
    {
        const char *a;
        const char *b;
        HomeCase homeCase;
        bool same;
    };
    const Case cases[] = {
        { "/home/u/.local/share/velkarion", "/home/u/.local/share/velkarion/", HomeCase::Keep, true },
        { "/home/u/data", "/home/u/data///", HomeCase::Keep, true },
        { "C:/Users/u", "C:\\Users\\u\\", HomeCase::Keep, true },
        { "/home/u/Data", "/home/u/data", HomeCase::Keep, false },
        { "C:\\Users\\U\\Data", "c:/users/u/data/", HomeCase::Fold, true },
        { "/home/u/data", "/home/u/other", HomeCase::Keep, false },
        { "/", "/", HomeCase::Keep, true },
    };
    for (const Case &c : cases) {
        const QString a = QString::fromStdU16String(instanceKey(QString::fromUtf8(c.a).toStdU16String(), c.homeCase));
        const QString b = QString::fromStdU16String(instanceKey(QString::fromUtf8(c.b).toStdU16String(), c.homeCase));
        EXPECT_EQ(a == b, c.same) << c.a << " vs " << c.b;
        EXPECT_TRUE(a.startsWith(QStringLiteral("velkarion.velkarion."))) << a.toStdString();
    }
}

TEST(InstanceKey, RootsKeepTheirSeparatorAndRelativeHomesBecomeAbsolute)
{
    EXPECT_EQ(normalizedHome(u"/"), u"/");
    EXPECT_EQ(normalizedHome(u"C:\\"), u"C:\\");
    EXPECT_EQ(normalizedHome(u"/srv//"), u"/srv");
    EXPECT_EQ(QString::fromStdU16String(normalizedHome(u"rel/dir/")),
              QDir::current().absoluteFilePath(QStringLiteral("rel/dir")));
    // FNV-1a of nothing is its offset basis; of "a" a well-known value.
    EXPECT_EQ(instanceHash(u"", HomeCase::Keep), 14695981039346656037ULL);
    EXPECT_EQ(instanceHash(u"a", HomeCase::Keep), 0xaf63dc4c8601ec8cULL);
}

TEST(GrowHeight, OnlyAPositiveFiniteDoubleOnANormalWindowGrowsIt)
{
    const QRect work(0, 40, 1920, 1000); // bottom edge at 1040
    struct Case
    {
        QVariant amount;
        QRect window;
        double scale;
        bool maximized;
        std::optional<QRect> expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { 100.0, QRect(10, 100, 800, 500), 1.0, false, QRect(10, 100, 800, 600) },
        { 100.4, QRect(10, 100, 800, 500), 1.0, false, QRect(10, 100, 800, 601) },
        { 100.0, QRect(10, 100, 800, 500), 1.5, false, QRect(10, 100, 800, 650) },
        // Near the bottom: moves up as far as needed.
        { 200.0, QRect(10, 800, 800, 200), 1.0, false, QRect(10, 640, 800, 400) },
        // More than the room: the work area's height, at its top.
        { 5000.0, QRect(10, 300, 800, 500), 1.0, false, QRect(10, 40, 800, 1000) },
        { 0.0, QRect(10, 100, 800, 500), 1.0, false, std::nullopt },
        { -5.0, QRect(10, 100, 800, 500), 1.0, false, std::nullopt },
        { inf, QRect(10, 100, 800, 500), 1.0, false, std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), QRect(10, 100, 800, 500), 1.0, false, std::nullopt },
        { 100, QRect(10, 100, 800, 500), 1.0, false, std::nullopt },
        { QStringLiteral("100"), QRect(10, 100, 800, 500), 1.0, false, std::nullopt },
        { 100.0, QRect(10, 100, 800, 500), 1.0, true, std::nullopt },
        { 100.0, QRect(0, 40, 800, 1000), 1.0, false, std::nullopt },
    };
    int row = 0;
    for (const Case &c : cases) {
        const auto grown = grownWindow(growAmount(c.amount), { pixelRect(c.window), pixelRect(work), c.scale, c.maximized });
        EXPECT_EQ(grown ? std::optional(toQRect(*grown)) : std::nullopt, c.expected) << "row " << row;
        ++row;
    }
}

TEST(OpenUrl, OnlyHttpsAndMailtoLinksWithoutSpacesQuotesOrControls)
{
    const std::pair<const char *, bool> cases[] = {
        { "https://example.org/a?b=c", true },
        { "HTTPS://EXAMPLE.ORG", true },
        { "mailto:someone@example.org", true },
        { "MailTo:x", true },
        { "https://", false },
        { "mailto:", false },
        { "http://example.org", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://example.org/a b", false },
        { "https://example.org/\"x", false },
        { "https://example.org/\tx", false },
        { "https://example.org/\x7f", false },
        { " https://example.org", false },
        { "", false },
    };
    for (const auto &[url, ok] : cases)
        EXPECT_EQ(acceptableUrl(QString::fromUtf8(url).toStdU16String()), ok) << url;
    // Only ASCII letters fold: U+017F folds to 's' under full case folding but is no 's'.
    EXPECT_FALSE(acceptableUrl(u"http\u017f://example.org"));
    EXPECT_EQ(openUrlFailure("system", 22), "Could not open the link (system error 22)");
    EXPECT_EQ(openPathFailure("Windows", 2), "Could not open the file or folder (Windows error 2)");
    EXPECT_TRUE(pinArgument(true));
    EXPECT_FALSE(pinArgument(1));
    EXPECT_FALSE(pinArgument(QVariant()));
}

namespace {

// A keyboard whose grabs succeed unless the combination is taken.
struct RecordingShortcut final : GlobalShortcut
{
    std::optional<HotkeySpec> taken;
    std::optional<HotkeySpec> held;
    QStringList log;
    bool grab(const HotkeySpec &spec) override
    {
        log << QStringLiteral("grab %1").arg(spec.virtualKey);
        if (taken == spec)
            return false;
        held = spec;
        return true;
    }
    void release() override
    {
        log << QStringLiteral("release");
        held.reset();
    }
};

} // namespace

TEST(Hotkey, SameSpecTwiceKeepsTheGrabAndARefusedOneRestoresThePrevious)
{
    RecordingShortcut keyboard;
    ShortcutRegistration registration(keyboard);
    const HotkeySpec altShiftW { false, true, true, false, 87 };
    EXPECT_TRUE(registration.apply(altShiftW));
    EXPECT_TRUE(registration.apply(altShiftW));
    EXPECT_EQ(keyboard.log, QStringList { QStringLiteral("grab 87") });

    const HotkeySpec taken { true, true, true, false, 116 };
    keyboard.taken = taken;
    EXPECT_FALSE(registration.apply(taken));
    ASSERT_TRUE(keyboard.held);
    EXPECT_EQ(keyboard.held->virtualKey, 87);
    EXPECT_EQ(registration.registered(), altShiftW);

    // Refused with nothing before it: nothing is held.
    RecordingShortcut fresh;
    fresh.taken = taken;
    ShortcutRegistration first(fresh);
    EXPECT_FALSE(first.apply(taken));
    EXPECT_FALSE(fresh.held);
    EXPECT_FALSE(first.registered());
}

TEST(CapturedText, CutAtTheLimitWithoutHalfASurrogatePair)
{
    const std::u16string pair = u"😀"; // two units
    const auto as = [](std::size_t n) { return std::u16string(n, u'a'); };
    struct Case
    {
        std::u16string text;
        std::size_t length;
        bool truncated;
    };
    const Case cases[] = {
        { as(3000), 3000, false },
        { as(3001), 3000, true },
        // The 3000th unit would be the first half of a pair.
        { as(2999) + pair, 2999, true },
        { as(2998) + pair + u'b', 3000, true },
        { as(2998) + pair, 3000, false },
    };
    for (const Case &c : cases) {
        const CutText cut = cutCapturedText(c.text);
        EXPECT_EQ(cut.text.size(), c.length);
        EXPECT_EQ(cut.truncated, c.truncated);
        EXPECT_EQ(c.text.compare(0, cut.text.size(), cut.text), 0);
    }
}
