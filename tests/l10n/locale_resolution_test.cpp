/*
 * Pins down how language tags turn into interface languages, display locales, catalogs and the
 * product name, and how the startup language is chosen. Normalization is the common base: loosely
 * written tags are reduced to one of nine codes, and an unknown tag becomes English. The stricter
 * entry points differ, since constructing a catalog or asking for one by locale throws for a
 * language without a catalog. The tests share no state and can run in any order.
 */
#include "core/errors.h"
#include "l10n/catalog.h"
#include "l10n/locale_resolution.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::l10n;

TEST(LocaleResolution, NormalizesTagsToUiLanguages)
{
    // Rows cover both separators and any letter case. In "ZH-hant-cn" the script Hant outweighs
    // the region CN, while "zh-TW" style tags without a script go by region. A tag with an empty
    // language part, like "-ko", falls back to English even though a known code follows.
    const struct
    {
        const char *tag;
        const char *code;
    } cases[] = {
        // The script part wins over the region; the region decides only without a script.
        {"zh_TW", "zh-Hant"},    {"zh-HK", "zh-Hant"},   {"zh-MO", "zh-Hant"},
        {"zh-Hant", "zh-Hant"},  {"ZH-hant-cn", "zh-Hant"}, {"zh-Hant-HK", "zh-Hant"},
        {"zh", "zh-Hans"},       {"zh-CN", "zh-Hans"},   {"zh-SG", "zh-Hans"},
        {"zh-Hans-TW", "zh-Hans"}, {"pt-BR", "pt"},      {"pt-PT", "pt"},
        {"en-GB", "en"},         {"en_US", "en"},        {"ko-KR", "ko"},
        {"KO", "ko"},            {"nl_BE", "nl"},        {"de-AT", "de"},
        {"es-419", "es"},        {"fr-CA", "fr"},        {"ja-JP", "en"},
        {"it", "en"},            {"", "en"},             {"und", "en"},
        {"C", "en"},             {"-ko", "en"},          {"zh-Hans", "zh-Hans"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeUiLanguage(QString::fromUtf8(c.tag)), QString::fromUtf8(c.code))
            << "tag " << c.tag;
}

TEST(LocaleResolution, UiLanguageTableKeepsPickerOrder)
{
    QStringList codes, names;
    for (const UiLanguage &language : uiLanguageTable()) {
        codes << language.code;
        names << language.name;
    }
    // Joining the lists checks order, count and content at once. Both lists come from the same
    // entries, so the second code, ko, must belong to the second name.
    EXPECT_EQ(codes.join(u' '), QStringLiteral("en ko nl de es pt fr zh-Hans zh-Hant"));
    EXPECT_EQ(names.join(u'|'), QStringLiteral("English|한국어|Nederlands|Deutsch|Español|"
                                               "Português|Français|简体中文|繁體中文"));
    // Every code in the table is its own normal form.
    for (const UiLanguage &language : uiLanguageTable())
        EXPECT_EQ(normalizeUiLanguage(language.code), language.code);
}

TEST(LocaleResolution, DisplayLocalesCarryScriptOnlyForChinese)
{
    EXPECT_EQ(displayLocaleFor(QStringLiteral("zh_TW")),
              (DisplayLocale{QStringLiteral("zh"), QStringLiteral("Hant")}));
    EXPECT_EQ(displayLocaleFor(QStringLiteral("zh-CN")),
              (DisplayLocale{QStringLiteral("zh"), QStringLiteral("Hans")}));
    // The region is dropped and the script stays empty, because Portuguese has a single catalog.
    EXPECT_EQ(displayLocaleFor(QStringLiteral("pt-BR")), (DisplayLocale{QStringLiteral("pt"), {}}));
    EXPECT_EQ(displayLocaleFor(QStringLiteral("xx")), (DisplayLocale{QStringLiteral("en"), {}}));

    QStringList tags;
    for (const DisplayLocale &locale : supportedDisplayLocales())
        tags << locale.tag();
    EXPECT_EQ(tags.join(u' '), QStringLiteral("en ko nl de es pt fr zh-Hans zh-Hant"));

    // The script has to survive the conversion to QLocale; the language alone would be Chinese for
    // both variants.
    const QLocale traditional = displayLocaleFor(QStringLiteral("zh-Hant")).toQLocale();
    EXPECT_EQ(traditional.language(), QLocale::Chinese);
    EXPECT_EQ(traditional.script(), QLocale::TraditionalHanScript);
    EXPECT_EQ(displayLocaleFor(QStringLiteral("ko")).toQLocale().language(), QLocale::Korean);
}

TEST(LocaleResolution, SupportedLocalesMapDeprecatedCodesFirst)
{
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("in")), QStringLiteral("id"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("mo")), QStringLiteral("ro"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("ko")), QStringLiteral("ko"));

    for (const char *code : {"de", "en", "es", "fr", "ko", "nl", "pt", "zh"})
        EXPECT_TRUE(isSupportedLocale({QString::fromLatin1(code), {}})) << code;
    // "iw" and "mo" stand for he and ro, which aren't supported either, so mapping them doesn't
    // help. "zh-Hant" fails because the whole tag sits in the language field and isn't split; the
    // same locale given as language and script is accepted below.
    for (const char *code : {"ja", "it", "he", "iw", "mo", "", "zh-Hant"})
        EXPECT_FALSE(isSupportedLocale({QString::fromLatin1(code), {}})) << code;
    EXPECT_TRUE(isSupportedLocale({QStringLiteral("zh"), QStringLiteral("Hant")}));
}

TEST(LocaleResolution, CatalogsFollowTheNormalizedCode)
{
    const struct
    {
        const char *code;
        const char *catalog;
    } cases[] = {
        {"zh-TW", "zh-Hant"}, {"zh", "zh-Hans"}, {"ko-KR", "ko"}, {"it", "en"}, {"", "en"},
    };
    // The lookup by code normalizes first, so "it" and an empty code get the English catalog
    // instead of an error.
    for (const auto &c : cases)
        EXPECT_EQ(catalogFor(QString::fromUtf8(c.code))->code(), QString::fromUtf8(c.catalog))
            << c.code;

    // Chinese without the Traditional script reads the Simplified catalog.
    EXPECT_EQ(catalogForLocale({QStringLiteral("zh"), {}})->code(), QStringLiteral("zh-Hans"));
    // The constructor takes the code as it is and has no English fallback, unlike catalogFor.
    EXPECT_THROW(Catalog(QStringLiteral("ja")), core::StateError);
    // Caught by hand rather than with EXPECT_THROW so that the error text can be examined: it must
    // name the language asked for.
    try {
        catalogForLocale({QStringLiteral("ja"), {}});
        FAIL() << "a Japanese locale has no catalog";
    } catch (const core::StateError &error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("ja"))) << error.text().toStdString();
    }
}

TEST(LocaleResolution, ProductNameIsKoreanOnlyForKorean)
{
    // The name follows the normalized language, so a region as in "ko_KR" makes no difference, and
    // an unknown or empty code gets the Latin spelling.
    EXPECT_EQ(productName(QStringLiteral("ko")), QStringLiteral("벨카리온"));
    EXPECT_EQ(productName(QStringLiteral("ko_KR")), QStringLiteral("벨카리온"));
    for (const char *code : {"en", "zh-Hant", "zh-Hans", "ja", "de", ""})
        EXPECT_EQ(productName(QString::fromLatin1(code)), QStringLiteral("Velkarion")) << code;
}

TEST(LocaleResolution, StartupChoicePrefersASavedString)
{
    using core::Json;
    // French as the system language keeps the outcomes apart: "fr" can only come from the system,
    // "en" only from normalizing an unknown saved value.
    const QString french = QStringLiteral("fr-CA");
    EXPECT_EQ(chooseUiLanguage(Json{{"uiLanguage", "KO"}}, french), QStringLiteral("ko"));
    EXPECT_EQ(chooseUiLanguage(Json{{"uiLanguage", "zh_TW"}}, french), QStringLiteral("zh-Hant"));
    // A saved but unknown language still wins over the system's: it normalizes to English.
    EXPECT_EQ(chooseUiLanguage(Json{{"uiLanguage", "ja"}}, french), QStringLiteral("en"));
    // A saved value that isn't a string counts as not saved, so the system's fr-CA decides and
    // gives fr. An array isn't unwrapped either, even when it holds a valid code.
    EXPECT_EQ(chooseUiLanguage(Json{{"uiLanguage", 7}}, french), QStringLiteral("fr"));
    EXPECT_EQ(chooseUiLanguage(Json{{"uiLanguage", nullptr}}, french), QStringLiteral("fr"));
    EXPECT_EQ(chooseUiLanguage(Json{{"uiLanguage", Json::array({"ko"})}}, french),
              QStringLiteral("fr"));
    // With no saved key, or with settings that aren't an object at all, the system language is
    // normalized just as a saved one would be: pt_BR gives pt and zh-HK gives zh-Hant.
    EXPECT_EQ(chooseUiLanguage(Json::object(), QStringLiteral("pt_BR")), QStringLiteral("pt"));
    EXPECT_EQ(chooseUiLanguage(Json::array(), QStringLiteral("zh-HK")), QStringLiteral("zh-Hant"));
}
