/*
 * Bundles the model catalog, the required model keys and the runtime archive entry into one value.
 */
#include "ui/first_run.h"

namespace velkarion::ui {

DownloadCatalogs downloadCatalogs()
{
    return {provisioning::modelCatalog(), provisioning::requiredModelKeys(),
            provisioning::runtimeArchiveEntry()};
}

} // namespace velkarion::ui
