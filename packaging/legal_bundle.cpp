// Builds the legal bundle at build time from what the executables really link: every shared
// library (found with ldd) is traced to its Debian package, and each source package becomes one
// licence entry carrying its copyright file and the common licence texts that file refers to.
// Components that no linker sees (header-only libraries, the downloaded runtime and model) come
// from the manifest, as do the licence names of sources whose copyright file names none in a
// License field (older free-form files) or whose "Files: *" licence is not the one of the library
// we link (acl, keyutils and util-linux ship their libraries under other terms than their tools).
// Usage:
//   velkarion-legal-bundle OUT.json MANIFEST.json DOCUMENTS_DIR ASSETS_DIR BINARY...
#include "copyright_file.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <map>
#include <set>
#include <stdexcept>

using nlohmann::ordered_json;

namespace {

QString run(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess process;
    process.start(program, args);
    const bool finished = process.waitForFinished(60000);
    const bool good = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = good;
    else if (!good)
        throw std::runtime_error((program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(" failed"))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return QString::fromUtf8(file.readAll());
}

QStringList linkedLibraries(const QStringList &binaries)
{
    static const QRegularExpression arrow(QStringLiteral(R"(=>\s+(/\S+))"));
    QSet<QString> found;
    for (const QString &binary : binaries) {
        const QString out = run(QStringLiteral("ldd"), { binary });
        if (out.contains(QLatin1String("not found")))
            throw std::runtime_error(("unresolved library in " + binary).toStdString());
        for (auto it = arrow.globalMatch(out); it.hasNext();)
            found.insert(it.next().captured(1));
    }
    QStringList list(found.begin(), found.end());
    list.sort();
    return list;
}

// With merged /usr, ldd and dpkg may name the same file by different paths; one dpkg query
// answers for every name of every library.
QStringList owningPackages(const QStringList &libraries)
{
    const auto names = [](const QString &library) {
        QStringList candidates{ library, QFileInfo(library).canonicalFilePath() };
        for (const QString &path : QStringList(candidates)) {
            if (path.startsWith(QLatin1String("/lib/")))
                candidates << QStringLiteral("/usr") + path;
            else if (path.startsWith(QLatin1String("/usr/lib/")))
                candidates << path.mid(4);
        }
        return candidates;
    };
    QStringList query{ QStringLiteral("-S") };
    for (const QString &library : libraries)
        query << names(library);
    bool ok = false; // dpkg fails when any one name is unknown; the others still answer
    QHash<QString, QString> owner;
    for (const QString &line : run(QStringLiteral("dpkg"), query, &ok).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QStringLiteral(": /"));
        if (colon > 0)
            owner.insert(line.mid(colon + 2).trimmed(), line.left(colon).section(QLatin1Char(','), 0, 0)
                                                            .section(QLatin1Char(':'), 0, 0).trimmed());
    }
    QStringList packages;
    for (const QString &library : libraries) {
        QString package;
        for (const QString &name : names(library))
            if (package.isEmpty())
                package = owner.value(name);
        if (package.isEmpty())
            throw std::runtime_error(("no Debian package owns " + library).toStdString());
        packages << package;
    }
    return packages;
}

struct Source
{
    QString version;
    QStringList packages;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 6) {
        QTextStream(stderr) << "usage: velkarion-legal-bundle OUT.json MANIFEST.json DOCUMENTS_DIR ASSETS_DIR BINARY...\n";
        return 2;
    }
    try {
        const ordered_json manifest = ordered_json::parse(readText(args.at(2)).toStdString());
        const QString documentsDir = args.at(3);
        const QString assetsDir = args.at(4);

        ordered_json bundle = { { "documents", ordered_json::object() }, { "files", ordered_json::object() },
                                { "entries", ordered_json::array() } };

        QDirIterator docs(documentsDir, { QStringLiteral("*.md") }, QDir::Files, QDirIterator::Subdirectories);
        QStringList docPaths;
        while (docs.hasNext())
            docPaths << docs.next();
        docPaths.sort();
        for (const QString &path : docPaths)
            bundle["documents"][QDir(documentsDir).relativeFilePath(path).toStdString()] = readText(path).toStdString();

        std::set<QString> commonUsed;
        static const QRegularExpression common(QStringLiteral(R"(/usr/share/common-licenses/([A-Za-z0-9_.+-]*[A-Za-z0-9+]))"));
        const auto addCopyright = [&](const QString &source, const QString &package) {
            const QString text = readText(QStringLiteral("/usr/share/doc/%1/copyright").arg(package));
            const QString key = QStringLiteral("licenses/%1/copyright").arg(source);
            bundle["files"][key.toStdString()] = text.toStdString();
            QStringList paths{ key };
            for (auto it = common.globalMatch(text); it.hasNext();) {
                const QString name = it.next().captured(1);
                const QString file = QStringLiteral("/usr/share/common-licenses/") + name;
                const QString commonKey = QStringLiteral("licenses/common/") + name;
                if (!QFileInfo(file).isFile() || paths.contains(commonKey))
                    continue;
                if (commonUsed.insert(name).second)
                    bundle["files"][commonKey.toStdString()] = readText(file).toStdString();
                paths << commonKey;
            }
            // The manifest names the licence where the file states none in a License field, or
            // where its summary covers programs of the source that we do not ship.
            const ordered_json &known = manifest.value("licenses", ordered_json::object());
            QString license = known.contains(source.toStdString())
                                  ? QString::fromStdString(known[source.toStdString()].get<std::string>())
                                  : copyrightLicense(text);
            if (license.isEmpty())
                license = QStringLiteral("see licence text");
            return std::make_pair(license, paths);
        };

        // Every linked library, grouped by the source package that builds it.
        std::map<QString, Source> sources;
        QStringList packages = owningPackages(linkedLibraries(args.mid(5)));
        for (const auto &extra : manifest.value("compiled_in_packages", ordered_json::array()))
            packages << QString::fromStdString(extra.get<std::string>());
        packages.removeDuplicates();
        for (const QString &package : packages) {
            const QStringList fields = run(QStringLiteral("dpkg-query"),
                                           { QStringLiteral("-W"), QStringLiteral("-f"),
                                             QStringLiteral("${source:Package}\t${source:Upstream-Version}"), package })
                                           .split(QLatin1Char('\t'));
            Source &source = sources[fields.value(0).trimmed()];
            source.version = fields.value(1).trimmed();
            source.packages << package;
        }

        const ordered_json names = manifest.value("names", ordered_json::object());
        for (auto &[name, source] : sources) {
            source.packages.sort();
            const auto [license, paths] = addCopyright(name, source.packages.first());
            ordered_json entry;
            entry["name"] = names.contains(name.toStdString()) ? names[name.toStdString()].get<std::string>()
                                                               : name.toStdString();
            entry["version"] = source.version.toStdString();
            entry["license"] = license.toStdString();
            entry["paths"] = ordered_json::array();
            for (const QString &path : paths)
                entry["paths"].push_back(path.toStdString());
            entry["packages"] = ordered_json::array();
            for (const QString &package : source.packages)
                entry["packages"].push_back(package.toStdString());
            bundle["entries"].push_back(entry);
        }

        // What the program downloads and runs: texts from our assets or the system's common licences.
        for (const auto &extra : manifest.value("downloaded", ordered_json::array())) {
            ordered_json entry{ { "name", extra.at("name") }, { "version", extra.at("version") },
                                { "license", extra.at("license") }, { "paths", ordered_json::array() } };
            for (const auto &text : extra.at("texts")) {
                const QString spec = QString::fromStdString(text.get<std::string>());
                QString key;
                QString file;
                if (spec.startsWith(QLatin1String("common:"))) {
                    key = QStringLiteral("licenses/common/") + spec.mid(7);
                    file = QStringLiteral("/usr/share/common-licenses/") + spec.mid(7);
                } else {
                    key = spec;
                    file = assetsDir + QLatin1Char('/') + spec;
                }
                if (!bundle["files"].contains(key.toStdString()))
                    bundle["files"][key.toStdString()] = readText(file).toStdString();
                entry["paths"].push_back(key.toStdString());
            }
            bundle["entries"].push_back(entry);
        }

        QSaveFile out(args.at(1));
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error(("cannot write " + args.at(1)).toStdString());
        const std::string text = bundle.dump(1);
        out.write(text.data(), qint64(text.size()));
        out.write("\n");
        if (!out.commit())
            throw std::runtime_error(("cannot write " + args.at(1)).toStdString());
    } catch (const std::exception &error) {
        QTextStream(stderr) << "velkarion-legal-bundle: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
