#pragma once

namespace velkarion::core {

// The product version, shown in the UI, the start log entry and the update check.
inline constexpr char kAppVersion[] = "1.0.10.0";

} // namespace velkarion::core
