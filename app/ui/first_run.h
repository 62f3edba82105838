#pragma once

#include "provisioning/catalog.h"

#include <QCoroTask>

namespace velkarion::core {
class AppLifecycle;
}
namespace velkarion::provisioning {
class ModelStorage;
}

namespace velkarion::ui {

class ShellWindow;

// The catalogs a build downloads from: the real ones, or a test build's own.
struct DownloadCatalogs
{
    provisioning::ModelCatalog models;
    QStringList requiredKeys;
    provisioning::ModelCatalogEntry runtime;
};

// Defined once per program: the product's catalogs (app/standard_catalogs.cpp), or a test
// build's own.
DownloadCatalogs downloadCatalogs();

// Start-up between the configuration and the main window: while the loading page shows, the
// storage adopts the required models (hashing a found copy on a worker) and the running
// configuration takes the adopted lanes; then, when something is missing, the setup screen
// runs until the installation is complete. Failures reach the caller (the start failure screen).
QCoro::Task<void> prepareModels(core::AppLifecycle &lifecycle, ShellWindow &window,
                                provisioning::ModelStorage &storage,
                                provisioning::ModelCatalogEntry runtime);

} // namespace velkarion::ui
