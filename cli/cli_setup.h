#pragma once

#include "core/app_config.h"
#include "core/data_folder.h"

#include <QCoroTask>
#include <QString>

namespace velkarion::cli {

// `velkarion-cli setup`: the window's first-run installation from a terminal. Prints phase,
// bytes, speed and time left (one redrawn line on a terminal, plain lines otherwise). Returns 0
// when everything is in place, 1 with the failure's text on standard error, 130 on Ctrl+C,
// which pauses: the partial download stays for the next run.
QCoro::Task<int> runSetup(core::DataFolder folder, core::AppConfig config);

// Lines for `status`: whether setup is needed and how many bytes it would download.
QCoro::Task<QString> readinessReport(core::DataFolder folder, core::AppConfig config);

// The lanes as config.json lists them, with the managed model file filled in for a lane of a
// catalog model that the model storage holds.
core::AppConfig withStoredModels(core::AppConfig config);

} // namespace velkarion::cli
