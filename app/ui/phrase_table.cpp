/*
 * Supplies the example phrases and decides in which language their meanings are read. The table
 * comes from an embedded JSON resource, loaded on first use. systemPhraseLanguage splits the
 * system's locale tag and hands the parts to phraseLanguageFor, which checks the language against
 * the table; phraseCardText then looks up the meaning under the result.
 */
#include "ui/phrase_table.h"

#include "l10n/locale_resolution.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace velkarion::ui {

namespace {

constexpr char kPhraseResource[] = ":/assets/phrases.json";
const QString kEnglish = QStringLiteral("en");

// A resource that cannot be opened or is not a JSON array gives an empty list, not an error.
QList<Phrase> loadPhrases()
{
    QFile file(QString::fromLatin1(kPhraseResource));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Phrase> phrases;
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
    for (const auto &row : rows) {
        const QJsonObject object = row.toObject();
        Phrase phrase;
        // Every key but "expression" is taken as a language code, so the data alone decides which
        // languages exist.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == QLatin1String("expression"))
                phrase.expression = it.value().toString();
            else
                phrase.meanings.insert(it.key(), it.value().toString());
        }
        phrases.append(phrase);
    }
    return phrases;
}

// Turns a withdrawn region code into its present one, "DD" into "DE"; any other comes back in
// upper case, "tw" as "TW", as the caller's comparisons need.
QString currentRegion(const QString &region)
{
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    const QString upper = region.toUpper();
    return replaced.value(upper, upper);
}

} // namespace

const QList<Phrase> &phraseTable()
{
    static const QList<Phrase> phrases = loadPhrases();
    return phrases;
}

QString phraseLanguageFor(const QString &language, const QString &script, const QString &region)
{
    const QString code = l10n::canonicalLanguageCode(language.toLower());
    // A known script outranks the region: "Hans" with "TW" gives "zh-Hans". With neither to go by,
    // the result is "zh-Hans".
    if (code == QLatin1String("zh")) {
        if (script.compare(QLatin1String("Hant"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("zh-Hant");
        if (script.compare(QLatin1String("Hans"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("zh-Hans");
        const QString place = currentRegion(region);
        if (place == QLatin1String("TW") || place == QLatin1String("HK")
            || place == QLatin1String("MO"))
            return QStringLiteral("zh-Hant");
        return QStringLiteral("zh-Hans");
    }
    const auto &phrases = phraseTable();
    // The first phrase stands for the whole table; where a later one lacks the language,
    // phraseCardText falls back to English.
    if (!phrases.isEmpty() && phrases.first().meanings.contains(code))
        return code;
    return kEnglish;
}

QString systemPhraseLanguage()
{
    // The first preferred UI language keeps a script the system names ("zh-Hant-TW").
    const QLocale locale = QLocale::system();
    const QStringList languages = locale.uiLanguages();
    QString tag = languages.isEmpty() ? locale.name() : languages.first();
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QStringList parts = tag.split(QLatin1Char('-'));
    QString script;
    QString region;
    // Part 0 is the language; length tells the others apart. "zh-Hant-TW" gives script "Hant" and
    // region "TW", while the "419" in "es-419" fits neither and is skipped.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts.at(i).size() == 4 && script.isEmpty())
            script = parts.at(i);
        else if (parts.at(i).size() == 2 && region.isEmpty())
            region = parts.at(i);
    }
    return phraseLanguageFor(parts.first(), script, region);
}

QString phraseCardText(const Phrase &phrase, const QString &language)
{
    const QString meaning = phrase.meanings.value(language, phrase.meanings.value(kEnglish));
    return QStringLiteral("“") + phrase.expression + QStringLiteral("” — ") + meaning;
}

} // namespace velkarion::ui
