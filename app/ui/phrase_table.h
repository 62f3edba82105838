#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace velkarion::ui {

// An everyday English expression with its meaning in each of the phrase languages.
struct Phrase
{
    QString expression;
    QHash<QString, QString> meanings; // by language: ko en ja zh-Hans zh-Hant es fr de pt
};

// The setup screen's 40 expressions, in showing order (embedded in the program).
const QList<Phrase> &phraseTable();

// The language whose meanings a locale reads: Chinese by script, else by region; any other
// language as its current code when the table has it, else "en".
QString phraseLanguageFor(const QString &language, const QString &script, const QString &region);
// The same for the operating system's locale.
QString systemPhraseLanguage();

// "“expression” — meaning" in `language`, falling back to English.
QString phraseCardText(const Phrase &phrase, const QString &language);

} // namespace velkarion::ui
