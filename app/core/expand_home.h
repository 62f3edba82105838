#pragma once

#include <QString>

namespace velkarion::core {

// Expands a path that is exactly "~" or starts with "~/" against HOME, else USERPROFILE, else
// nothing; every other path comes back unchanged.
QString expandHome(const QString &path);

// Joins path pieces with the platform's separator.
QString joinPath(const QString &base, const QString &name);

} // namespace velkarion::core
