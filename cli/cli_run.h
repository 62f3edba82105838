#pragma once

#include "cli_options.h"

#include <QCoroTask>

namespace velkarion::cli {

// Runs one command through the window's own pipeline and returns the exit status. `input` is the
// text to work on (already read from the argument or standard input).
QCoro::Task<int> runCommand(Options options, QString input);

// Checks that need only the options and the input; an empty message when all is well.
QString checkInput(const Options &options, const QString &input);

} // namespace velkarion::cli
