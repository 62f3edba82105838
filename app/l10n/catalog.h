#pragma once

#include <QString>
#include <QTranslator>

namespace velkarion::l10n {

// The context every catalog message lives in. Code in our own namespaces may use tr() freely:
// its class contexts ("velkarion::ui::...") are answered from this one context too, so a message
// is identified by its English text alone, as the catalog is organised.
inline constexpr char kCatalogContext[] = "Velkarion";

// One UI language's messages, compiled into the binary. Lives on the UI thread.
class Catalog final : public QTranslator
{
    Q_OBJECT
public:
    // Throws core::StateError when no catalog is embedded for `code`.
    explicit Catalog(const QString &code, QObject *parent = nullptr);

    const QString &code() const { return m_code; }

    // The message for an English text; empty when the catalog lacks it.
    QString text(const char *english, const char *disambiguation = nullptr) const;

    // Answers our own contexts only, so the toolkit's texts stay with the toolkit's translators.
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;

    // The resource path of a language's compiled catalog.
    static QString resourcePath(const QString &code);

private:
    QString m_code;
};

// Makes `code` (normalized first) the application's UI language: installs its catalog and the
// toolkit's own translations, and sets the default locale to its display locale. Every open
// widget then receives QEvent::LanguageChange and re-translates itself. Needs a
// QCoreApplication. Returns the normalized code.
QString installUiLanguage(const QString &code);

// The code installed last, or an empty string before the first installation.
QString installedUiLanguage();
// The language the program is shown in: the code installed last, English before the first.
QString shownUiLanguage();

} // namespace velkarion::l10n
