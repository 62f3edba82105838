#include "startup_win.h"

#include <cstdio>
#include <cstdlib>

namespace velkarion::host::win {

std::wstring environmentVariable(const wchar_t *name)
{
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0)
        return {};
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
    if (length == 0 || length >= needed)
        return {};
    value.resize(length);
    return value;
}

void settleHomeVariable()
{
    if (!environmentVariable(L"VELKARION_HOME").empty())
        return;
    const std::wstring appData = environmentVariable(L"APPDATA");
    if (appData.empty())
        return;
    const std::wstring home = appData + L"\\velkarion.velkarion\\Velkarion Release";
    SetEnvironmentVariableW(L"VELKARION_HOME", home.c_str());
    // The C library keeps its own copy of the environment, which getenv and the toolkit read.
    const std::wstring assignment = L"VELKARION_HOME=" + home;
    _wputenv(assignment.c_str());
}

HANDLE joinKillOnCloseJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)
        || !AssignProcessToJobObject(job, GetCurrentProcess())) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

void attachParentConsole()
{
    // Started from a debugger without a terminal: a console of its own shows the output.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && !(IsDebuggerPresent() && AllocConsole()))
        return;
    FILE *stream = nullptr;
    _wfreopen_s(&stream, L"CONOUT$", L"w", stdout);
    _wfreopen_s(&stream, L"CONOUT$", L"w", stderr);
}

} // namespace velkarion::host::win
