#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkarion::pipeline {

// One output language: the code used in preferences, records and prompt selection, the name shown
// in the picker and the English name pasted into prompts.
struct OutputLanguage
{
    QString code;
    QString nativeName;
    QString englishName;
    bool operator==(const OutputLanguage &) const = default;
};

// A tone's key; a tone scale is the ordered list of keys offered for one language, and a tone
// level is a 1-based position in it.
using ToneKey = QString;
using ToneScale = QStringList;

// The fourteen output languages in picker order.
const QList<OutputLanguage> &outputLanguages();

// The row whose code equals `code` exactly (case-sensitive); the English row otherwise.
OutputLanguage languageByCode(const QString &code);

const ToneScale &toneScale(const OutputLanguage &language);
// The stored level when it lies within the language's scale, else the language's default level
// (2 for Korean, 1 otherwise).
int clampToneLevel(const OutputLanguage &language, std::optional<int> storedLevel);
ToneKey toneKeyFor(const OutputLanguage &language, std::optional<int> level);
// The description pasted into prompts; with `emailKorean` the Korean e-mail addendum follows
// after "; ". Unknown keys give an empty text.
QString toneDescription(const ToneKey &key, bool emailKorean);

// The preference key that remembers the tone level of one language.
QString toneLevelPreferenceKey(const QString &languageCode);

// The output-language codes the user works with: "en" first, then the stored codes (["ko"] when
// nothing is stored) in order, without "en", unknown codes and repeats.
QStringList chosenOutputLanguages(const std::optional<QStringList> &stored);
// The stored language ("en" when absent), or English when it is not among the chosen codes.
OutputLanguage restoreLanguage(const std::optional<QString> &storedCode, const QStringList &chosen);

} // namespace velkarion::pipeline
