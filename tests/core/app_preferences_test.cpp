#include "core/app_preferences.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace velkarion::core;

namespace {

AppPreferences prefs(const char *json) { return AppPreferences(Json::parse(json)); }

} // namespace

TEST(AppPreferences, CastKeysMustHoldTheirTypeOrNull)
{
    struct Case
    {
        const char *json;
        const char *badKey; // nullptr when the map is acceptable
    } cases[] = {
        {R"({})", nullptr},
        {R"({"uiLanguage": "ko", "last.lang": "en", "last.target": "slack", "last.format": "md",
             "theme_mode": "dark", "output.languages": ["en", "ko"], "last.tone.ko": 3})", nullptr},
        {R"({"uiLanguage": null, "last.tone.en": null, "output.languages": null})", nullptr},
        {R"({"uiLanguage": 7})", "uiLanguage"},
        {R"({"last.lang": true})", "last.lang"},
        {R"({"last.target": ["slack"]})", "last.target"},
        {R"({"last.format": {}})", "last.format"},
        {R"({"theme_mode": 1})", "theme_mode"},
        {R"({"output.languages": "en"})", "output.languages"},
        {R"({"output.languages": ["en", 2]})", "output.languages"},
        {R"({"last.tone.ko": "2"})", "last.tone.ko"},
        {R"({"last.tone.fr": 2.0})", "last.tone.fr"},
        // compared and presence-only keys, and unknown keys, never fail
        {R"({"updates.enabled": "false", "alwaysOnTop": "true", "feedback.first_launch": 5,
             "something.else": [1]})", nullptr},
    };
    for (const Case &c : cases) {
        if (!c.badKey) {
            EXPECT_NO_THROW(prefs(c.json).checkTypes()) << c.json;
            continue;
        }
        try {
            prefs(c.json).checkTypes();
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const FormatError &error) {
            EXPECT_TRUE(error.text().contains(QLatin1String(c.badKey))) << error.what();
        }
    }
}

TEST(AppPreferences, ComparedKeysCountOnlyForTheExactBoolean)
{
    struct Case
    {
        const char *json;
        bool updates;
        bool onTop;
    } cases[] = {
        {R"({})", true, false},
        {R"({"updates.enabled": false, "alwaysOnTop": true})", false, true},
        {R"({"updates.enabled": true, "alwaysOnTop": false})", true, false},
        {R"({"updates.enabled": "false", "alwaysOnTop": "true"})", true, false},
        {R"({"updates.enabled": 0, "alwaysOnTop": 1})", true, false},
        {R"({"updates.enabled": null, "alwaysOnTop": null})", true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(prefs(c.json).updatesEnabled(), c.updates) << c.json;
        EXPECT_EQ(prefs(c.json).alwaysOnTop(), c.onTop) << c.json;
    }
}

TEST(AppPreferences, TypedReads)
{
    const AppPreferences p = prefs(R"({"feedback.first_launch": null, "uiLanguage": "ko",
        "output.languages": ["en", "fr"], "last.tone.ko": 4, "theme_mode": null})");
    EXPECT_TRUE(p.hasFirstLaunch());
    EXPECT_EQ(p.uiLanguage(), QStringLiteral("ko"));
    EXPECT_EQ(p.outputLanguages(), (QStringList{QStringLiteral("en"), QStringLiteral("fr")}));
    EXPECT_EQ(p.toneLevel(QStringLiteral("ko")), 4);
    EXPECT_EQ(p.toneLevel(QStringLiteral("en")), std::nullopt);
    EXPECT_EQ(p.themeMode(), std::nullopt);
    EXPECT_EQ(p.lastTarget(), std::nullopt);
    EXPECT_THROW(prefs(R"({"last.tone.ko": "2"})").toneLevel(QStringLiteral("ko")), FormatError);
    EXPECT_FALSE(prefs("{}").hasFirstLaunch());
}

TEST(AppPreferences, FreshStoreHoldsNothingButTheFirstLaunch)
{
    EXPECT_TRUE(prefs("{}").holdsOnlyFirstLaunch());
    EXPECT_TRUE(prefs(R"({"feedback.first_launch": "2026-01-01T00:00:00.000Z"})").holdsOnlyFirstLaunch());
    EXPECT_FALSE(prefs(R"({"feedback.first_launch": "x", "uiLanguage": "ko"})").holdsOnlyFirstLaunch());
}

TEST(AppPreferences, SettingKeepsOtherKeysAndTheirOrder)
{
    AppPreferences p = prefs(R"({"b": 1, "last.tone.fr": 2, "a": 3})");
    p.set(QStringLiteral("last.tone.fr"), 3);
    p.set(QStringLiteral("uiLanguage"), "de");
    EXPECT_EQ(p.map().dump(), R"({"b":1,"last.tone.fr":3,"a":3,"uiLanguage":"de"})");
}
