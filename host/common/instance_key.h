#pragma once

#include <QString>

namespace velkarion::host {

// Whether the instance key treats home folders that differ only in letter case as one. Windows
// paths are case-insensitive; Linux paths are not, so there two such folders are two homes.
enum class HomeCase { Fold, Keep };

// The home folder as the key sees it: made absolute, and with trailing separators removed as
// long as more than three characters remain (so "/" and "C:\" stay as they are).
QString normalizedHome(const QString &home);
// 64-bit FNV-1a over the UTF-16 units of a normalized home, '/' counted as '\'.
quint64 instanceHash(const QString &normalized, HomeCase homeCase);
// "velkarion.velkarion." followed by the hash in decimal: the name that one running instance
// per data folder holds.
QString instanceKey(const QString &home, HomeCase homeCase);

} // namespace velkarion::host
