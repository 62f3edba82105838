#pragma once

#include "core/app_config.h"
#include "provisioning/model_storage.h"

#include <QCoroTask>

namespace velkarion::provisioning {

// The lanes as config.json lists them, each lane of a catalog model served by `llama_server`
// pointing at its managed file when the storage holds it. Other lanes are unchanged. For tools
// that run the user's own lane list (velkarion-cli).
core::AppConfig withManagedModelPaths(core::AppConfig config, const ModelStorage &storage);

// Start-up adoption for this build's channel. A release build runs exactly the adopted lanes.
// A dev build keeps the configured lanes: a required model's lane takes the adopted path, any
// other lane of a catalog model its managed path; the rest stay as written. Takes the lock.
QCoro::Task<core::AppConfig> adoptForChannel(ModelStorage &storage, core::AppConfig config,
                                             QString appHome);

// What the installer must provide for the running configuration: every lane in a release build
// (one llama_server lane per required model); in a dev build only the lanes of catalog models
// served by llama_server, since the others need no download.
core::AppConfig provisionedConfig(core::AppConfig running, const ModelStorage &storage);

} // namespace velkarion::provisioning
