#pragma once

#include <cstdint>
#include <string>

namespace velkarion::host {

// Whether the instance key treats home folders that differ only in letter case as one. Windows
// paths are case-insensitive; Linux paths are not, so there two such folders are two homes.
enum class HomeCase { Fold, Keep };

// The home folder as the key sees it: made absolute, and with trailing separators removed as
// long as more than three characters remain (so "/" and "C:\" stay as they are).
std::u16string normalizedHome(const std::u16string &home);
// 64-bit FNV-1a over the UTF-16 units of a normalized home, '/' counted as '\'; folding uses the
// C library's wide lower-case mapping unit by unit.
std::uint64_t instanceHash(const std::u16string &normalized, HomeCase homeCase);
// "velkarion.velkarion." followed by the hash in decimal: the name that one running instance
// per data folder holds.
std::u16string instanceKey(const std::u16string &home, HomeCase homeCase);

} // namespace velkarion::host
