#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkarion::provisioning {

// One downloadable file. `sha256` (64 lower-case hex digits) also names the entry's folder in the
// model storage; `size` is the exact length in bytes.
struct ModelCatalogEntry
{
    QString fileName;
    QString url;
    QString sha256;
    qint64 size = 0;

    bool operator==(const ModelCatalogEntry &) const = default;
};

struct CatalogItem
{
    QString key;
    ModelCatalogEntry entry;

    bool operator==(const CatalogItem &) const = default;
};

// Model key to entry, in the order every listing walks it.
using ModelCatalog = QList<CatalogItem>;

std::optional<ModelCatalogEntry> findEntry(const ModelCatalog &catalog, const QString &key);

// Base URLs (no trailing '/') of the two download hosts: VELKARION_MODEL_HUB and
// VELKARION_CODE_HOST when set, else the build's defaults.
QString modelHubBase();
QString codeHostBase();

// The models this build knows, with URLs on the current model hub.
ModelCatalog modelCatalog();
// The models this build needs before it can run.
QStringList requiredModelKeys();

// The llama-server release archives, with URLs on the current code host. runtimeArchiveEntry()
// is this platform's: the Vulkan .tar.gz on Linux, the Vulkan .zip on Windows.
ModelCatalogEntry linuxRuntimeArchiveEntry();
ModelCatalogEntry windowsRuntimeArchiveEntry();
ModelCatalogEntry runtimeArchiveEntry();

// This build's marker name in the storage ("release" unless the build says otherwise).
QString buildChannel();

} // namespace velkarion::provisioning
