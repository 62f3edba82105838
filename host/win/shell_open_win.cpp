#include "shell_open_win.h"

#include "common/window_rules.h"
#include "text_win.h"

#include <shellapi.h>

#include <algorithm>
#include <array>

namespace velkarion::host::win {

namespace {

DWORD shellOpen(const std::wstring &target)
{
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

bool startRundll32(std::wstring_view url)
{
    std::array<wchar_t, MAX_PATH> directory {};
    const UINT length = GetSystemDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
    if (length == 0 || length >= directory.size())
        return false;
    const std::wstring_view systemDirectory(directory.data(), length);
    const std::wstring program = std::wstring(systemDirectory) + L"\\rundll32.exe";
    std::wstring commandLine = rundll32CommandLine(systemDirectory, url);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_BREAKAWAY_FROM_JOB,
                        nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace

std::wstring rundll32CommandLine(std::wstring_view systemDirectory, std::wstring_view url)
{
    std::wstring line = L"\"";
    line += systemDirectory;
    line += L"\\rundll32.exe\" url.dll,FileProtocolHandler ";
    line += url;
    return line;
}

DWORD openUrl(std::wstring_view url)
{
    if (!acceptableUrl(toU16(url)))
        return ERROR_INVALID_PARAMETER;
    if (startRundll32(url))
        return ERROR_SUCCESS;
    return shellOpen(std::wstring(url));
}

DWORD openPath(std::wstring_view path)
{
    std::wstring target(path);
    std::replace(target.begin(), target.end(), L'/', L'\\');
    if (target.empty())
        return ERROR_INVALID_PARAMETER;
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    return shellOpen(target);
}

} // namespace velkarion::host::win
