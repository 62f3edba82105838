/*
 * Fixes the tables and fallback rules for output languages, tones and targets. A language code
 * resolves to a language, which decides the tone scale; a stored level is then clamped to that
 * scale and mapped to a tone key and its description. Targets convert to keys and back and choose
 * the render format. Stored or unknown input ends in a default here rather than an error: English,
 * the language's default tone, or the plain target.
 */
#include "core/app_config.h"
#include "pipeline/languages.h"
#include "pipeline/output_target.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion::pipeline;
using velkarion::core::AppConfig;

namespace {

// Each row is joined with bars so that one comparison covers the code, both names and the order. A
// new, moved or renamed language has to be changed here as well.
TEST(OutputLanguages, TableInPickerOrder)
{
    QStringList rows;
    for (const OutputLanguage &l : outputLanguages())
        rows << l.code + u'|' + l.nativeName + u'|' + l.englishName;
    EXPECT_EQ(rows,
        (QStringList {
            "en|English|English",
            "ko|한국어|Korean",
            "ja|日本語|Japanese",
            "zh|中文|Simplified Chinese",
            "zh-TW|繁體中文|Traditional Chinese",
            "es|Español|Spanish",
            "fr|Français|French",
            "de|Deutsch|German",
            "pt|Português|Portuguese",
            "it|Italiano|Italian",
            "ru|Русский|Russian",
            "vi|Tiếng Việt|Vietnamese",
            "th|ไทย|Thai",
            "id|Bahasa Indonesia|Indonesian",
        }));
}

TEST(OutputLanguages, LookupIsExactWithEnglishFallback)
{
    EXPECT_EQ(languageByCode("zh-TW").englishName, "Traditional Chinese");
    // Codes are case-sensitive: "zh-tw" does not find "zh-TW", nor does it fall back to "zh"; it
    // goes straight to English.
    EXPECT_EQ(languageByCode("zh-tw").code, "en");
    EXPECT_EQ(languageByCode("").code, "en");
    EXPECT_EQ(languageByCode("KO").code, "en");
}

TEST(OutputLanguages, ChosenListStartsWithEnglishAndDropsUnknownsAndRepeats)
{
    // English comes first even though "ko" precedes it in the input; the repeat and the unknown
    // "xx" vanish, and the rest keep their order.
    EXPECT_EQ(chosenOutputLanguages(QStringList { "ko", "en", "ko", "xx", "ja" }),
        (QStringList { "en", "ko", "ja" }));
    // An absent list and an empty one mean different things: without a stored choice Korean is
    // included, while an empty stored list leaves English alone.
    EXPECT_EQ(chosenOutputLanguages(std::nullopt), (QStringList { "en", "ko" }));
    EXPECT_EQ(chosenOutputLanguages(QStringList {}), (QStringList { "en" }));
}

TEST(OutputLanguages, RestoreFallsBackToEnglishWhenNotChosen)
{
    const QStringList chosen { "en", "ko" };
    // "ja" is a known language, yet it is turned down because it is not in the chosen list.
    // Knowing the code is therefore not enough to restore it.
    EXPECT_EQ(restoreLanguage(QString("ja"), chosen).code, "en");
    EXPECT_EQ(restoreLanguage(QString("ko"), chosen).code, "ko");
    EXPECT_EQ(restoreLanguage(std::nullopt, chosen).code, "en");
    EXPECT_EQ(restoreLanguage(QString("zz"), chosen).code, "en");
}

TEST(Tones, ScalesAndClamping)
{
    const OutputLanguage ko = languageByCode("ko");
    const OutputLanguage en = languageByCode("en");
    const OutputLanguage fr = languageByCode("fr");
    EXPECT_EQ(toneScale(ko),
        (QStringList { "korean_banmal", "natural_korean", "korean_polite", "korean_formal" }));
    EXPECT_EQ(toneScale(fr),
        (QStringList { "casual_professional", "polite_professional", "formal_professional" }));
    struct Case
    {
        OutputLanguage language;
        std::optional<int> stored;
        int expected;
    };
    // Korean has levels 1 to 4 with default 2, the others shown 1 to 3 with default 1. A level out
    // of range goes to the default, not to the nearest end: English 4 becomes 1 rather than 3, and
    // Korean 5 becomes 2 rather than 4.
    const Case cases[] = { { ko, 4, 4 }, { en, 4, 1 }, { ko, 0, 2 }, { ko, std::nullopt, 2 },
        { en, std::nullopt, 1 }, { en, 3, 3 }, { en, -1, 1 }, { ko, 5, 2 } };
    // The -99 serves only the failure message, where it marks a case with no stored level.
    for (const Case &c : cases)
        EXPECT_EQ(clampToneLevel(c.language, c.stored), c.expected)
            << c.language.code.toStdString() << " " << c.stored.value_or(-99);
    // Levels count from one while the scale is a list counted from zero, so level 3 in English
    // picks the third entry. Clamping comes first, which is why level 9 gives the first entry.
    EXPECT_EQ(toneKeyFor(ko, std::nullopt), "natural_korean");
    EXPECT_EQ(toneKeyFor(en, 3), "formal_professional");
    EXPECT_EQ(toneKeyFor(en, 9), "casual_professional");
    EXPECT_EQ(toneLevelPreferenceKey("ko"), "last.tone.ko");
}

// These texts go into prompts, so curly ellipses, quotes and Hangul are compared character by
// character. The flag adds the email addendum after "; ", leaving the tone text before it
// unchanged.
TEST(Tones, DescriptionsKeepQuotesEllipsisAndAddendum)
{
    EXPECT_EQ(toneDescription("polite_professional", false),
        QString::fromUtf16(u"polite and professional, for a customer, client, or external "
                           u"partner: courteous requests (\"Could you\u2026\", \"I'd "
                           u"appreciate\u2026\"), contractions are fine, no slang, no stiff "
                           u"phrasing"));
    const QString formal = QString::fromUtf16(
        u"formal workplace Korean for an official email: 합니다체 throughout (~합니다, ~해 주시기 "
        u"바랍니다), complete sentences. Keep English technical terms in the Latin alphabet");
    EXPECT_EQ(toneDescription("korean_formal", false), formal);
    const QString addendum = QString::fromUtf16(
        u"because this is an email, write the Korean in 합니다체 throughout instead of the 해요체 "
        u"default: end statements with ~습니다/~ㅂ니다 and write requests as ~부탁드립니다, ~해 "
        u"주시기 바랍니다, or ~해 주시면 감사하겠습니다 (the greeting 안녕하세요 is fine); if the "
        u"Request explicitly asks for a different tone or speech level, follow the Request "
        u"instead");
    EXPECT_EQ(toneDescription("korean_formal", true), formal + "; " + addendum);
    EXPECT_EQ(toneDescription("casual_professional", false),
        "casual but professional, like a colleague on Slack: contractions are fine, short "
        "sentences, no slang, no corporate phrasing");
    EXPECT_EQ(toneDescription("formal_professional", false),
        "formal, for executives or official email: no contractions, no exclamation marks, "
        "complete sentences, neutral vocabulary");
}

TEST(Targets, KeysBothWays)
{
    const QStringList keys { "slack", "dm", "email", "pr_comment", "plain", "speaking" };
    // Asserted rather than expected, because the loop indexes both lists and must not run past the
    // shorter one.
    ASSERT_EQ(outputTargets().size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(targetKey(outputTargets().at(i)), keys.at(i));
        EXPECT_EQ(parseTarget(keys.at(i)), outputTargets().at(i));
    }
    // The accepted key is "pr_comment"; the camel-case spelling is treated like any other unknown
    // key and gives Plain.
    EXPECT_EQ(parseTarget(QString("prComment")), OutputTarget::Plain);
    EXPECT_EQ(parseTarget(QString("")), OutputTarget::Plain);
    EXPECT_EQ(parseTarget(std::nullopt), OutputTarget::Plain);
}

TEST(Targets, RenderFormatFromConfiguration)
{
    AppConfig config;
    config.defaultFormat = { { "slack", "md" }, { "pr_comment", "md" }, { "dm", "text" },
        { "email", "text" }, { "plain", "text" } };
    EXPECT_EQ(renderFormatFor(OutputTarget::Slack, config), "md");
    EXPECT_EQ(renderFormatFor(OutputTarget::PrComment, config), "md");
    // "speaking" is missing from the first map, so the answer is the fallback "text". Once the map
    // holds only "speaking", Slack falls back in the same way, which shows that "md" for Slack
    // comes from the configuration.
    EXPECT_EQ(renderFormatFor(OutputTarget::Speaking, config), "text");
    config.defaultFormat = { { "speaking", "md" } };
    EXPECT_EQ(renderFormatFor(OutputTarget::Speaking, config), "md");
    EXPECT_EQ(renderFormatFor(OutputTarget::Slack, config), "text");
    EXPECT_EQ(kInitialRenderFormat, "md");
}

// The rule needs three things together: Korean output, the email target, and one of the two middle
// tones. The formal tone is left out although it is also meant for email, and so is the most
// casual one.
TEST(Targets, EmailKoreanRule)
{
    const OutputLanguage ko = languageByCode("ko");
    const OutputLanguage en = languageByCode("en");
    EXPECT_TRUE(isEmailKorean(ko, "natural_korean", OutputTarget::Email));
    EXPECT_TRUE(isEmailKorean(ko, "korean_polite", OutputTarget::Email));
    EXPECT_FALSE(isEmailKorean(ko, "korean_formal", OutputTarget::Email));
    EXPECT_FALSE(isEmailKorean(ko, "korean_banmal", OutputTarget::Email));
    EXPECT_FALSE(isEmailKorean(ko, "natural_korean", OutputTarget::Dm));
    EXPECT_FALSE(isEmailKorean(en, "natural_korean", OutputTarget::Email));
}

} // namespace
