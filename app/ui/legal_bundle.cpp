/*
 * Reads the JSON bundle of legal documents and license files and derives license items, link
 * targets and text blocks from it. loadLegalBundle() locates the file, has parseLegalBundle()
 * check it and keeps good results in a cache shared by the whole process; the other functions work
 * on what they are given. A bundle is accepted whole or rejected with a reason. Parsing checks
 * every entry path against the files, so licenseItems() can look up texts without testing for
 * missing ones.
 */
#include "ui/legal_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace velkarion::ui {

namespace {

constexpr char kModelItem[] = "Gemma 4 E4B";

// Used for comparing only: runs of whitespace become one space, so "MIT\n  License " and "MIT
// License" count as equal.
QString squeezed(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

// Stops at the first value that is not a string. The map may then be partly filled, so the caller
// has to discard it; `error` must not be null here.
bool readStringMap(const QJsonObject &root, const char *key, QHash<QString, QString> &out, QString *error)
{
    const QJsonValue value = root.value(QLatin1String(key));
    if (!value.isObject()) {
        *error = QStringLiteral("\"%1\" is missing or not an object").arg(QLatin1String(key));
        return false;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            *error = QStringLiteral("\"%1\" in \"%2\" is not a string").arg(it.key(), QLatin1String(key));
            return false;
        }
        out.insert(it.key(), it.value().toString());
    }
    return true;
}

} // namespace

std::optional<LegalBundle> parseLegalBundle(const QByteArray &utf8, QString *error)
{
    QString ignored;
    // Bound to a local string when the caller wants no reason, so the code below can write to it
    // without checking.
    QString &why = error ? *error : ignored;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parse);
    if (!document.isObject()) {
        // Valid JSON of another kind, such as "[]", has no parse error and gets its own reason.
        why = parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("not an object");
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    LegalBundle bundle;
    // The files must be read before the entries, whose paths are checked against them.
    if (!readStringMap(root, "documents", bundle.documents, &why) || !readStringMap(root, "files", bundle.files, &why))
        return std::nullopt;
    const QJsonValue entries = root.value(QLatin1String("entries"));
    if (!entries.isArray()) {
        why = QStringLiteral("\"entries\" is missing or not an array");
        return std::nullopt;
    }
    for (const QJsonValue &value : entries.toArray()) {
        // A value that is not an object yields an empty one here, so the lookups still work and
        // the single check below rejects it.
        const QJsonObject object = value.toObject();
        LegalEntry entry;
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue version = object.value(QLatin1String("version"));
        const QJsonValue license = object.value(QLatin1String("license"));
        const QJsonValue paths = object.value(QLatin1String("paths"));
        if (!value.isObject() || !name.isString() || !version.isString() || !license.isString() || !paths.isArray()) {
            why = QStringLiteral("an entry lacks name, version, license or paths");
            return std::nullopt;
        }
        entry.name = name.toString();
        entry.version = version.toString();
        entry.license = license.toString();
        for (const QJsonValue &path : paths.toArray()) {
            // An entry with an empty path list passes and ends up without texts.
            if (!path.isString() || !bundle.files.contains(path.toString())) {
                why = QStringLiteral("entry \"%1\" names a file the bundle lacks").arg(entry.name);
                return std::nullopt;
            }
            entry.paths << path.toString();
        }
        bundle.entries << entry;
    }
    return bundle;
}

QString legalBundlePath()
{
    // The environment variable wins over the installed location and is taken as it stands.
    const QString chosen = qEnvironmentVariable("VELKARION_LEGAL_BUNDLE");
    if (!chosen.isEmpty())
        return chosen;
    // A program in /opt/app/bin gives /opt/app/share/velkarion/legal/bundle.json, since
    // cleanPath() resolves the "..".
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../share/velkarion/legal/bundle.json"));
}

std::optional<LegalBundle> loadLegalBundle(QString *error)
{
    static QMutex mutex;
    static QHash<QString, LegalBundle> cache;
    const QString path = legalBundlePath();
    // Held while reading and parsing too, so threads asking at the same time do not load the same
    // file twice. The path is the cache key, so a changed environment variable leads to its own
    // entry.
    const QMutexLocker lock(&mutex);
    if (const auto found = cache.constFind(path); found != cache.constEnd())
        return *found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    std::optional<LegalBundle> bundle = parseLegalBundle(file.readAll(), error);
    // Only successes are kept: a failed load is tried again on the next call, while a loaded
    // bundle is not read again even if its file changes.
    if (bundle)
        cache.insert(path, *bundle);
    return bundle;
}

QString documentFolder(const QString &uiLanguage)
{
    return uiLanguage == QLatin1String("ko") ? QStringLiteral("ko") : QStringLiteral("en");
}

QString documentTitle(const QString &path)
{
    // "ko/PRIVACY.md" becomes "PRIVACY", so both languages share one title. Only the last suffix
    // is dropped, and an unknown name serves as the title itself.
    const QString name = QFileInfo(path).completeBaseName();
    if (name == QLatin1String("PRIVACY"))
        return QCoreApplication::translate("Velkarion", "Privacy Policy");
    if (name == QLatin1String("EULA"))
        return QCoreApplication::translate("Velkarion", "Terms of Use");
    if (name == QLatin1String("THIRD-PARTY-NOTICES"))
        return QCoreApplication::translate("Velkarion", "Third-Party Notices");
    return name;
}

QList<LicenseItem> licenseItems(const LegalBundle &bundle)
{
    QList<LicenseItem> items;
    for (const LegalEntry &entry : bundle.entries) {
        LicenseItem item{ entry.name, entry.version + QStringLiteral(" · ") + entry.license, {} };
        for (const QString &path : entry.paths) {
            const QString text = bundle.files.value(path);
            // Texts that differ only in line breaks or spacing are kept once, in the layout of the
            // first.
            const bool known = std::any_of(item.texts.begin(), item.texts.end(),
                                           [&](const QString &kept) { return squeezed(kept) == squeezed(text); });
            if (!known)
                item.texts << text;
        }
        // A later entry of the same name replaces the earlier one completely but keeps its place;
        // their texts are not merged.
        const auto same = std::find_if(items.begin(), items.end(),
                                       [&](const LicenseItem &kept) { return kept.name == item.name; });
        if (same != items.end())
            *same = item;
        else
            items << item;
    }
    // The model comes first, the rest follow by name without regard to case. The stable sort keeps
    // names that differ only in case in bundle order.
    std::stable_sort(items.begin(), items.end(), [](const LicenseItem &a, const LicenseItem &b) {
        const bool aModel = a.name == QLatin1String(kModelItem);
        const bool bModel = b.name == QLatin1String(kModelItem);
        if (aModel != bModel)
            return aModel;
        return a.name.toLower() < b.name.toLower();
    });
    return items;
}

QList<LicenseItem> matchingLicenseItems(const QList<LicenseItem> &items, const QString &query)
{
    // Both sides are lowered, so " QT " finds "QtSvg". A blank query is contained in every name
    // and returns the full list.
    const QString wanted = query.toLower().trimmed();
    QList<LicenseItem> matching;
    for (const LicenseItem &item : items)
        if (item.name.toLower().contains(wanted))
            matching << item;
    return matching;
}

QString licenseText(const LicenseItem &item)
{
    return item.texts.join(QStringLiteral("\n\n────────────────\n\n"));
}

// Resolves a link against the folder of the current document: "../a%20b.md#top" in "ko/PRIVACY.md"
// becomes "ko/../a b.md" and then "a b.md". The result is returned only if the bundle has that
// key.
std::optional<QString> bundleLinkTarget(const LegalBundle &bundle, const QString &currentPath, const QString &link)
{
    const QUrl url(link);
    // A scheme or a host means the link leads out of the bundle.
    if (!url.scheme().isEmpty() || !url.authority().isEmpty())
        return std::nullopt;
    const QString folder = currentPath.contains(QLatin1Char('/')) ? currentPath.section(QLatin1Char('/'), 0, -2)
                                                                 : QString();
    const QString decoded = QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
    QStringList parts;
    for (const QString &part : (folder + QLatin1Char('/') + decoded).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A ".." above the top folder is dropped, so the key cannot climb out of the bundle.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    const QString key = parts.join(QLatin1Char('/'));
    if (bundle.documents.contains(key) || bundle.files.contains(key))
        return key;
    return std::nullopt;
}

// Five lines in blocks of two give blocks of 2, 2 and 1 lines; joining them with line breaks
// restores the text. An empty text gives one empty block. `lines` must be positive, or the loop
// would not advance.
QStringList textBlocks(const QString &text, int lines)
{
    const QStringList all = text.split(QLatin1Char('\n'));
    QStringList blocks;
    for (qsizetype start = 0; start < all.size(); start += lines)
        blocks << all.mid(start, lines).join(QLatin1Char('\n'));
    return blocks;
}

} // namespace velkarion::ui
