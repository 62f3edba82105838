// The download catalogs of the first-run test build (velkarion-e2e-catalog): small files a test
// serves on loopback, described in the JSON file VELKARION_TEST_CATALOG names, with their paths
// on the hosts VELKARION_MODEL_HUB and VELKARION_CODE_HOST. The shipped program never links
// this file, so nothing here can change what a user's install trusts.
//
//   {"models": [{"key", "file", "path", "sha256", "size"}], "required": [key…],
//    "runtime": {"file", "path", "sha256", "size"}}
#include "ui/first_run.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

namespace velkarion::ui {

namespace {

provisioning::ModelCatalogEntry entryFrom(const QJsonObject &object, const QString &host)
{
    return {object.value(QLatin1String("file")).toString(),
            host + object.value(QLatin1String("path")).toString(),
            object.value(QLatin1String("sha256")).toString(),
            qint64(object.value(QLatin1String("size")).toDouble())};
}

} // namespace

DownloadCatalogs downloadCatalogs()
{
    const QString path = qEnvironmentVariable("VELKARION_TEST_CATALOG");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        qFatal("velkarion-e2e-catalog needs VELKARION_TEST_CATALOG naming a readable catalog");
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();

    DownloadCatalogs catalogs;
    const QString hub = provisioning::modelHubBase();
    for (const auto &value : root.value(QLatin1String("models")).toArray()) {
        const QJsonObject model = value.toObject();
        catalogs.models.append(
            {model.value(QLatin1String("key")).toString(), entryFrom(model, hub)});
    }
    for (const auto &key : root.value(QLatin1String("required")).toArray())
        catalogs.requiredKeys.append(key.toString());
    catalogs.runtime = entryFrom(root.value(QLatin1String("runtime")).toObject(),
                                 provisioning::codeHostBase());
    return catalogs;
}

} // namespace velkarion::ui
