#include "l10n/locale_resolution.h"

#include "core/app_preferences.h"
#include "core/errors.h"
#include "l10n/catalog.h"

#include <QHash>

namespace velkarion::l10n {

namespace {

const QString kChinese = QStringLiteral("zh");
const QString kSimplified = QStringLiteral("Hans");
const QString kTraditional = QStringLiteral("Hant");

// The registry's deprecated language subtags and the codes that replace them.
const QHash<QString, QString> &deprecatedLanguageCodes()
{
    static const QHash<QString, QString> table = [] {
        const char *pairs[][2] = {
            {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},
            {"aam", "aas"}, {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"},
            {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"},
            {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"},
            {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"}, {"hrr", "jal"},
            {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
            {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"},
            {"kxe", "tvd"}, {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"},
            {"meg", "cir"}, {"mst", "mry"}, {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"},
            {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"}, {"oun", "vaj"}, {"pcr", "adx"},
            {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"}, {"pry", "prt"},
            {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
            {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"},
            {"tne", "kak"}, {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"},
            {"xia", "acn"}, {"xkh", "waw"}, {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"},
            {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
        };
        QHash<QString, QString> map;
        for (const auto &pair : pairs)
            map.insert(QLatin1String(pair[0]), QLatin1String(pair[1]));
        return map;
    }();
    return table;
}

// The catalog each supported language code selects; Chinese without the Traditional script
// reads the Simplified catalog.
QString catalogCodeFor(const DisplayLocale &locale)
{
    const QString language = canonicalLanguageCode(locale.languageCode);
    if (language == kChinese)
        return locale.scriptCode == kTraditional ? QStringLiteral("zh-Hant")
                                                 : QStringLiteral("zh-Hans");
    static const QStringList byLanguage = {
        QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"),
        QStringLiteral("ko"), QStringLiteral("nl"), QStringLiteral("pt"),
    };
    return byLanguage.contains(language) ? language : QString();
}

} // namespace

const std::vector<UiLanguage> &uiLanguageTable()
{
    static const std::vector<UiLanguage> table = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
    };
    return table;
}

QLocale DisplayLocale::toQLocale() const
{
    return QLocale(scriptCode.isEmpty() ? languageCode : languageCode + u'_' + scriptCode);
}

QString DisplayLocale::tag() const
{
    return scriptCode.isEmpty() ? languageCode : languageCode + u'-' + scriptCode;
}

QString normalizeUiLanguage(const QString &tag)
{
    QString lowered = tag.toLower();
    lowered.replace(u'_', u'-');
    const QStringList parts = lowered.split(u'-');
    const QString &first = parts.first();
    if (first == kChinese) {
        if (parts.contains(QStringLiteral("hant")))
            return QStringLiteral("zh-Hant");
        if (parts.contains(QStringLiteral("hans")))
            return QStringLiteral("zh-Hans");
        for (const char *region : {"tw", "hk", "mo"}) {
            if (parts.contains(QLatin1String(region)))
                return QStringLiteral("zh-Hant");
        }
        return QStringLiteral("zh-Hans");
    }
    for (const UiLanguage &language : uiLanguageTable()) {
        if (language.code == first)
            return first;
    }
    return QStringLiteral("en");
}

DisplayLocale displayLocaleFor(const QString &code)
{
    const QString normalized = normalizeUiLanguage(code);
    if (normalized == QLatin1String("zh-Hans"))
        return {kChinese, kSimplified};
    if (normalized == QLatin1String("zh-Hant"))
        return {kChinese, kTraditional};
    return {normalized, {}};
}

const std::vector<DisplayLocale> &supportedDisplayLocales()
{
    static const std::vector<DisplayLocale> locales = [] {
        std::vector<DisplayLocale> list;
        for (const UiLanguage &language : uiLanguageTable())
            list.push_back(displayLocaleFor(language.code));
        return list;
    }();
    return locales;
}

QString canonicalLanguageCode(const QString &languageCode)
{
    return deprecatedLanguageCodes().value(languageCode, languageCode);
}

bool isSupportedLocale(const DisplayLocale &locale)
{
    return !catalogCodeFor({locale.languageCode, {}}).isEmpty();
}

std::unique_ptr<Catalog> catalogFor(const QString &code)
{
    return catalogForLocale(displayLocaleFor(code));
}

std::unique_ptr<Catalog> catalogForLocale(const DisplayLocale &locale)
{
    const QString code = catalogCodeFor(locale);
    if (code.isEmpty())
        throw core::StateError(QStringLiteral("Unsupported locale: %1").arg(locale.tag()));
    return std::make_unique<Catalog>(code);
}

QString productName(const QString &code)
{
    return normalizeUiLanguage(code) == QLatin1String("ko") ? QStringLiteral("벨카리온")
                                                            : QStringLiteral("Velkarion");
}

QString chooseUiLanguage(const core::Json &preferences, const QString &systemTag)
{
    if (preferences.is_object()) {
        const auto found = preferences.find(core::prefkeys::kUiLanguage);
        if (found != preferences.end() && found->is_string())
            return normalizeUiLanguage(core::fromStd(found->get<std::string>()));
    }
    return normalizeUiLanguage(systemTag);
}

} // namespace velkarion::l10n
