#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkarion::host {

// Who shows a window, as far as the desktop can tell: what an `excluded_apps` entry is compared
// with, and where the `capture` call's program name comes from.
struct ProgramIdentity
{
    // The program file's full path; empty when it cannot be read.
    std::u16string path;
    // The window's class names (both parts of WM_CLASS on X11); none elsewhere.
    std::vector<std::u16string> windowClasses;
    // The Flatpak application id of a sandboxed program, such as "org.keepassxc.KeePassXC".
    std::u16string flatpakId;
    // 0 when unknown.
    std::int64_t processId = 0;
};

// The part of a program path after its last '/' or '\'.
std::u16string executableName(const std::u16string &path);

// The name of a program file: its executable name without the " (deleted)" that Linux appends
// to a program replaced on disk while it runs.
std::u16string programName(const std::u16string &path);

// Lower-cases unit by unit with the C library's wide mapping, as program names are compared.
std::u16string lowerCaseUnits(std::u16string text);

// Whether `program` is one of `excluded`. An entry matches, without letter case and with a
// trailing ".exe" ignored on both sides, the program's file name, either window class name or the
// Flatpak application id. Every comparison with the exclusion list goes through here.
bool isExcludedProgram(const std::vector<std::u16string> &excluded, const ProgramIdentity &program);

// The application id in the text of a sandbox's `.flatpak-info` file (its [Application] name).
std::u16string flatpakIdFromInfo(std::string_view info);
// The application id in a process's `/proc/<pid>/cgroup` text, where the desktop session names
// a Flatpak's scope "app-flatpak-<id>-<number>.scope".
std::u16string flatpakIdFromCgroup(std::string_view cgroup);

} // namespace velkarion::host
