#pragma once

// Child processes of the test program: the same program started in a role, so that two real
// processes meet over mutexes, window properties, hot keys and jobs.
#include <windows.h>

#include <string>
#include <vector>

namespace velkarion::wincheck {

using RoleFn = int (*)(const std::vector<std::wstring> &arguments);
bool addRole(const char *name, RoleFn fn);
// Runs the role named by "--role NAME ..." on the command line; -1 when there is none.
int runRole();

// A name no other run or case uses, for events and such.
std::wstring uniqueName(const wchar_t *what);

struct Child
{
    HANDLE process = nullptr;
    DWORD id = 0;
    // The read end of the child's standard output, when asked for.
    HANDLE output = nullptr;
    Child() = default;
    Child(Child &&other) noexcept;
    Child &operator=(Child &&other) noexcept;
    ~Child();
    // Exit code, or STILL_ACTIVE when the child did not end within `ms`.
    DWORD waitExit(DWORD ms) const;
    // One line of the child's output (without the line end); empty at its end.
    std::string readLine() const;
    void kill() const;
};

// Starts this program with "--role ROLE" and `arguments`; `flags` go to CreateProcess.
Child startRole(const std::wstring &role, const std::vector<std::wstring> &arguments, bool captureOutput = false,
                DWORD flags = 0);

// A manual-reset event by name; waiting on one returns whether it was set within `ms`.
HANDLE namedEvent(const std::wstring &name);
bool waitEvent(HANDLE event, DWORD ms);

// An upper bound for one step that another process has to take; reaching it fails the case.
inline constexpr DWORD kStepLimitMs = 20000;

} // namespace velkarion::wincheck
