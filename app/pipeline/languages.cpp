/*
 * Holds the fixed tables of output languages and tones and the lookups that turn stored
 * preferences into valid choices. A language selects a tone scale, a level is clamped to that
 * scale and becomes a key, and the key selects the description text for a prompt. Stored codes and
 * levels are checked against the tables, so stale or unknown values fall back to a default instead
 * of failing. The tables are function-local statics, built on first use and unchanged afterwards.
 */
#include "pipeline/languages.h"

#include <QHash>

namespace velkarion::pipeline {

namespace {

const QString kKorean = QStringLiteral("ko");
const QString kEnglish = QStringLiteral("en");

const QHash<QString, QString> &toneDescriptions()
{
    // The keys must match the entries in toneScale() exactly. A key without a row here yields an
    // empty description and no error.
    static const QHash<QString, QString> descriptions {
        { QStringLiteral("casual_professional"),
            QString::fromUtf16(u"casual but professional, like a colleague on Slack: contractions "
                               u"are fine, short sentences, no slang, no corporate phrasing") },
        { QStringLiteral("polite_professional"),
            QString::fromUtf16(
                u"polite and professional, for a customer, client, or external partner: courteous "
                u"requests (\"Could you…\", \"I'd appreciate…\"), contractions are fine, no slang, "
                u"no stiff phrasing") },
        { QStringLiteral("formal_professional"),
            QString::fromUtf16(u"formal, for executives or official email: no contractions, no "
                               u"exclamation marks, complete sentences, neutral vocabulary") },
        { QStringLiteral("korean_banmal"),
            QString::fromUtf16(
                u"casual Korean 반말 (해체) for a close teammate: plain endings (~해, ~야, ~줄래?, "
                u"~거야), no honorific 요 or 습니다, short sentences, friendly rather than blunt. "
                u"Keep English technical terms in the Latin alphabet") },
        { QStringLiteral("natural_korean"),
            QString::fromUtf16(
                u"natural workplace Korean. Use 해요체 by default; use 합니다체 only when the "
                u"source is clearly formal. Keep English technical terms in the Latin alphabet") },
        { QStringLiteral("korean_polite"),
            QString::fromUtf16(
                u"polite workplace Korean for a customer or external partner: courteous 해요체 "
                u"requests (~해 주실 수 있을까요?, ~해 주시면 감사하겠습니다); 합니다체 where a "
                u"statement is official. Keep English technical terms in the Latin alphabet") },
        { QStringLiteral("korean_formal"),
            QString::fromUtf16(u"formal workplace Korean for an official email: 합니다체 "
                               u"throughout (~합니다, ~해 주시기 바랍니다), complete sentences. "
                               u"Keep English technical terms in the Latin alphabet") },
    };
    return descriptions;
}

const QString &emailKoreanAddendum()
{
    // Overrides the 해요체 default that the natural_korean description states, so it has to come
    // after that description in the prompt text.
    static const QString addendum = QString::fromUtf16(
        u"because this is an email, write the Korean in 합니다체 throughout instead of the 해요체 "
        u"default: end statements with ~습니다/~ㅂ니다 and write requests as ~부탁드립니다, ~해 "
        u"주시기 바랍니다, or ~해 주시면 감사하겠습니다 (the greeting 안녕하세요 is fine); if the "
        u"Request explicitly asks for a different tone or speech level, follow the Request "
        u"instead");
    return addendum;
}

} // namespace

const QList<OutputLanguage> &outputLanguages()
{
    // English has to stay the first row, because languageByCode() returns first() for a code it
    // does not find.
    static const QList<OutputLanguage> languages {
        { QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English") },
        { QStringLiteral("ko"), QStringLiteral("한국어"), QStringLiteral("Korean") },
        { QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("Japanese") },
        { QStringLiteral("zh"), QStringLiteral("中文"), QStringLiteral("Simplified Chinese") },
        { QStringLiteral("zh-TW"), QStringLiteral("繁體中文"),
            QStringLiteral("Traditional Chinese") },
        { QStringLiteral("es"), QStringLiteral("Español"), QStringLiteral("Spanish") },
        { QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("French") },
        { QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("German") },
        { QStringLiteral("pt"), QStringLiteral("Português"), QStringLiteral("Portuguese") },
        { QStringLiteral("it"), QStringLiteral("Italiano"), QStringLiteral("Italian") },
        { QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("Russian") },
        { QStringLiteral("vi"), QStringLiteral("Tiếng Việt"), QStringLiteral("Vietnamese") },
        { QStringLiteral("th"), QStringLiteral("ไทย"), QStringLiteral("Thai") },
        { QStringLiteral("id"), QStringLiteral("Bahasa Indonesia"), QStringLiteral("Indonesian") },
    };
    return languages;
}

OutputLanguage languageByCode(const QString &code)
{
    for (const OutputLanguage &language : outputLanguages())
        if (language.code == code)
            return language;
    return outputLanguages().first();
}

const ToneScale &toneScale(const OutputLanguage &language)
{
    // The position in the list is the stored level: 1 is korean_banmal and 4 is korean_formal.
    // Reordering or inserting keys changes what levels already saved by users mean.
    static const ToneScale korean { QStringLiteral("korean_banmal"),
        QStringLiteral("natural_korean"), QStringLiteral("korean_polite"),
        QStringLiteral("korean_formal") };
    static const ToneScale other { QStringLiteral("casual_professional"),
        QStringLiteral("polite_professional"), QStringLiteral("formal_professional") };
    return language.code == kKorean ? korean : other;
}

int clampToneLevel(const OutputLanguage &language, std::optional<int> storedLevel)
{
    // The valid range depends on the language: level 4 is kept for Korean, but falls back to 1 for
    // the others, whose scale has three keys. The dereferences rely on storedLevel being tested
    // first.
    if (storedLevel && *storedLevel > 0 && *storedLevel <= toneScale(language).size())
        return *storedLevel;
    return language.code == kKorean ? 2 : 1;
}

ToneKey toneKeyFor(const OutputLanguage &language, std::optional<int> level)
{
    // Levels are 1-based and the list is 0-based. Clamping first keeps the index in range: Korean
    // with no stored level gives 2, hence index 1, natural_korean.
    return toneScale(language).at(clampToneLevel(language, level) - 1);
}

QString toneDescription(const ToneKey &key, bool emailKorean)
{
    const QString description = toneDescriptions().value(key);
    return emailKorean ? description + QStringLiteral("; ") + emailKoreanAddendum() : description;
}

QString toneLevelPreferenceKey(const QString &languageCode)
{
    return QStringLiteral("last.tone.") + languageCode;
}

QStringList chosenOutputLanguages(const std::optional<QStringList> &stored)
{
    // Starting with English makes the repeat check below drop a stored "en" as well, so it stays
    // first and appears once.
    QStringList chosen { kEnglish };
    // Nothing stored means Korean is added, whereas a stored empty list stays empty and leaves
    // English alone. For example, ["ja", "en", "xx", "ja"] gives ["en", "ja"].
    for (const QString &code : stored.value_or(QStringList { kKorean })) {
        if (chosen.contains(code))
            continue;
        // The exact-code search is done here because languageByCode() would answer an unknown code
        // with English instead of showing that it is missing.
        for (const OutputLanguage &language : outputLanguages())
            if (language.code == code) {
                chosen << code;
                break;
            }
    }
    return chosen;
}

OutputLanguage restoreLanguage(const std::optional<QString> &storedCode, const QStringList &chosen)
{
    // An unknown code has already become English at this point, so the check below compares a code
    // from the table, not the raw stored text.
    const OutputLanguage language = languageByCode(storedCode.value_or(kEnglish));
    return chosen.contains(language.code) ? language : languageByCode(kEnglish);
}

} // namespace velkarion::pipeline
