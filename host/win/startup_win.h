#pragma once

#include <windows.h>

#include <string>

namespace velkarion::host::win {

// The host's exit codes: a normal run and a second instance end with 0; a start that could not
// create its mutex or its main window ends with 1.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitStartFailed = 1;

// The variable's value; empty when it is not set.
std::wstring environmentVariable(const wchar_t *name);

// Sets VELKARION_HOME to APPDATA's "velkarion.velkarion\Velkarion Release" when it is not set
// and APPDATA is, for this process and every child it starts.
void settleHomeVariable();

// Puts this process into a new job that ends every process in it when its last handle closes
// and lets a child break away on request. The handle stays open for the life of the process;
// nothing (null) when the job cannot be set up, and the host then runs without one.
HANDLE joinKillOnCloseJob();

// Attaches to the parent's console (or, under a debugger without one, opens a console) and
// sends standard output and error there.
void attachParentConsole();

} // namespace velkarion::host::win
