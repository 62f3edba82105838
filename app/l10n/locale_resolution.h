#pragma once

#include "core/json.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

namespace velkarion::l10n {

class Catalog;

// One of the nine UI languages: its code and the name it is shown by in every language.
struct UiLanguage
{
    QString code;
    QString name;
};

// The UI languages in the order of the language picker.
const std::vector<UiLanguage> &uiLanguageTable();

// A language with an optional script, nothing else: the locale a UI language is shown in.
// Kept as plain codes because QLocale cannot hold a deprecated or unknown language code.
struct DisplayLocale
{
    QString languageCode;
    QString scriptCode;

    QLocale toQLocale() const;
    QString tag() const;
    bool operator==(const DisplayLocale &) const = default;
};

// Any language tag (en_US, zh-Hant-HK, an empty or unknown tag) to a UI language code.
// Never fails; whatever is not recognised becomes "en".
QString normalizeUiLanguage(const QString &tag);

DisplayLocale displayLocaleFor(const QString &code);

// The display locales of the UI language table, in its order.
const std::vector<DisplayLocale> &supportedDisplayLocales();

// The current language code for a deprecated one (iw -> he, mo -> ro, ...); others unchanged.
QString canonicalLanguageCode(const QString &languageCode);

bool isSupportedLocale(const DisplayLocale &locale);

// The catalog for a UI language; the code is normalized first, so this does not fail.
std::unique_ptr<Catalog> catalogFor(const QString &code);
// Throws core::StateError naming the locale when no catalog serves it.
std::unique_ptr<Catalog> catalogForLocale(const DisplayLocale &locale);

// "벨카리온" for Korean, "Velkarion" for every other UI language.
QString productName(const QString &code);

// The UI language at start-up: the saved `uiLanguage` when it is a string, else the system's
// language. `preferences` is the preferences object; a value of another type is ignored.
QString chooseUiLanguage(const core::Json &preferences, const QString &systemTag);

} // namespace velkarion::l10n
