#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace velkarion::host::win {

// The link opener's command line: the quoted full path of rundll32.exe in `systemDirectory`,
// then "url.dll,FileProtocolHandler" and the link.
std::wstring rundll32CommandLine(std::wstring_view systemDirectory, std::wstring_view url);

// Opens a link with the system's handler, if the shared link rule accepts it (which also keeps
// it one command-line argument that cannot carry another): rundll32 (outside the host's job, so the browser it
// starts lives on after the host), else the shell's "open". 0 on success, else a Windows error
// number (87 for a link that is not acceptable).
DWORD openUrl(std::wstring_view url);

// Opens a file or folder with the shell; '/' counts as '\'. 0 on success, 87 for an empty
// path, else the Windows error number (for example 2 for a missing file).
DWORD openPath(std::wstring_view path);

} // namespace velkarion::host::win
