#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The legal bundle (documents, licence texts, licence entries) and the rules the About dialog, the
// document viewer and the licence screens apply to it. No widgets here.
namespace velkarion::ui {

struct LegalEntry
{
    QString name;
    QString version;
    QString license;
    QStringList paths;
};

struct LegalBundle
{
    QHash<QString, QString> documents; // relative path → Markdown
    QHash<QString, QString> files;     // relative path → plain text
    QList<LegalEntry> entries;
};

struct LicenseItem
{
    QString name;
    QString subtitle;
    QStringList texts;
};

// Decodes the bundle; a missing or mistyped member, or an entry path absent from `files`, fails
// with a reason in *error.
std::optional<LegalBundle> parseLegalBundle(const QByteArray &utf8, QString *error);

// <program folder>/../share/velkarion/legal/bundle.json, both installed and in the build tree;
// VELKARION_LEGAL_BUNDLE names another file.
QString legalBundlePath();

// The bundle at legalBundlePath(), read once and kept; a failure is not kept, so Retry reads again.
std::optional<LegalBundle> loadLegalBundle(QString *error = nullptr);

// "ko" for a Korean UI, "en" for every other.
QString documentFolder(const QString &uiLanguage);
// "Privacy Policy", "Terms of Use", "Third-Party Notices", else the name itself (translated).
QString documentTitle(const QString &path);

// The bundle's entries as licence items, later names replacing earlier ones, a text repeated with
// only whitespace differences kept once, "Gemma 4 E4B" first and the rest by lowercased name.
QList<LicenseItem> licenseItems(const LegalBundle &bundle);
// The items whose lowercased name contains the trimmed, lowercased query.
QList<LicenseItem> matchingLicenseItems(const QList<LicenseItem> &items, const QString &query);
// A licence item's texts joined with the rule between them.
QString licenseText(const LicenseItem &item);

// Where a link in the document at `currentPath` leads: the bundle key it names (a relative link
// resolved against the document's folder) when the bundle has it, else nothing (open it outside).
std::optional<QString> bundleLinkTarget(const LegalBundle &bundle, const QString &currentPath,
                                        const QString &link);

// A long text in blocks of `lines` lines, so a view can build only the blocks in sight.
QStringList textBlocks(const QString &text, int lines = 40);

} // namespace velkarion::ui
