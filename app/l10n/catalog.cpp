/*
 * Looks up the application's texts in a compiled catalog and switches the UI language for the
 * whole process. installUiLanguage prepares a catalog and, where available, the toolkit's own
 * translations, swaps them for the installed pair and records the language code. That pair lives
 * in one static object, which owns the translators for as long as the application uses them.
 */
#include "l10n/catalog.h"

#include "core/errors.h"
#include "l10n/locale_resolution.h"
#include "l10n/logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <cstring>
#include <memory>

namespace velkarion::l10n {

namespace {

bool isOwnContext(const char *context)
{
    // 11 is the length of "velkarion::", so "velkarion::ui::Page" matches and "velkarionPage" does
    // not.
    return context
        && (std::strcmp(context, kCatalogContext) == 0
            || std::strncmp(context, "velkarion::", 11) == 0);
}

struct Installed
{
    QString code;
    std::unique_ptr<Catalog> catalog;
    std::unique_ptr<QTranslator> toolkit;
};

Installed &installed()
{
    static Installed state;
    return state;
}

} // namespace

Catalog::Catalog(const QString &code, QObject *parent)
    : QTranslator(parent)
    , m_code(code)
{
    if (!load(resourcePath(code)))
        throw core::StateError(QStringLiteral("No message catalog for %1").arg(code));
}

QString Catalog::resourcePath(const QString &code)
{
    return QStringLiteral(":/i18n/velkarion_%1.qm").arg(code);
}

QString Catalog::text(const char *english, const char *disambiguation) const
{
    return QTranslator::translate(kCatalogContext, english, disambiguation);
}

QString Catalog::translate(const char *context, const char *sourceText, const char *disambiguation,
                           int n) const
{
    // An empty answer lets Qt ask the next installed translator, so the toolkit's texts are not
    // captured here.
    if (!isOwnContext(context))
        return {};
    // Class contexts are replaced by the single catalog context, under which the lookup is made.
    return QTranslator::translate(kCatalogContext, sourceText, disambiguation, n);
}

QString installUiLanguage(const QString &code)
{
    const QString normalized = normalizeUiLanguage(code);
    Installed &state = installed();
    if (state.code == normalized)
        return normalized;

    // Both translators are built before the installed ones are touched, so an exception here
    // leaves the current language in place.
    auto catalog = catalogFor(normalized);
    const QLocale locale = displayLocaleFor(normalized).toQLocale();
    auto toolkit = std::make_unique<QTranslator>();
    // The toolkit's translations are optional: without them its own texts stay English.
    if (!toolkit->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCDebug(lcL10n) << "no toolkit translations for" << locale.name();
        toolkit.reset();
    }

    QLocale::setDefault(locale);
    if (state.toolkit)
        QCoreApplication::removeTranslator(state.toolkit.get());
    if (state.catalog)
        QCoreApplication::removeTranslator(state.catalog.get());
    if (toolkit)
        QCoreApplication::installTranslator(toolkit.get());
    // Installed last because Qt asks the newest translator first.
    QCoreApplication::installTranslator(catalog.get());
    // The assignments destroy the former translators, which were removed from the application
    // above.
    state.toolkit = std::move(toolkit);
    state.catalog = std::move(catalog);
    state.code = normalized;
    return normalized;
}

QString installedUiLanguage() { return installed().code; }

QString shownUiLanguage()
{
    const QString code = installedUiLanguage();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

} // namespace velkarion::l10n
