#include "process_tools.h"

#include <shellapi.h>

#include <cstring>
#include <utility>

namespace velkarion::wincheck {

namespace {

struct Role
{
    std::wstring name;
    RoleFn fn;
};

std::vector<Role> &roles()
{
    static std::vector<Role> all;
    return all;
}

std::wstring quoted(const std::wstring &argument)
{
    // The test passes names and paths without quotes or trailing backslashes.
    return L"\"" + argument + L"\"";
}

} // namespace

bool addRole(const char *name, RoleFn fn)
{
    roles().push_back({ std::wstring(name, name + std::strlen(name)), fn });
    return true;
}

int runRole()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return -1;
    std::vector<std::wstring> arguments(argv, argv + argc);
    LocalFree(argv);
    if (arguments.size() < 3 || arguments[1] != L"--role")
        return -1;
    for (const Role &role : roles()) {
        if (role.name == arguments[2])
            return role.fn(std::vector<std::wstring>(arguments.begin() + 3, arguments.end()));
    }
    return 99;
}

std::wstring uniqueName(const wchar_t *what)
{
    static LONG counter = 0;
    return std::wstring(L"velkarion-test-") + what + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-"
        + std::to_wstring(InterlockedIncrement(&counter));
}

Child::Child(Child &&other) noexcept
    : process(std::exchange(other.process, nullptr))
    , id(other.id)
    , output(std::exchange(other.output, nullptr))
{
}

Child &Child::operator=(Child &&other) noexcept
{
    std::swap(process, other.process);
    std::swap(id, other.id);
    std::swap(output, other.output);
    return *this;
}

Child::~Child()
{
    if (process) {
        // A case that failed half-way leaves no process behind.
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT)
            TerminateProcess(process, 1);
        CloseHandle(process);
    }
    if (output)
        CloseHandle(output);
}

DWORD Child::waitExit(DWORD ms) const
{
    if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

std::string Child::readLine() const
{
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(output, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
        if (c != '\r')
            line += c;
    }
    return line;
}

void Child::kill() const
{
    TerminateProcess(process, 1);
}

Child startRole(const std::wstring &role, const std::vector<std::wstring> &arguments, bool captureOutput,
                DWORD flags)
{
    wchar_t self[MAX_PATH] {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = quoted(self) + L" --role " + role;
    for (const std::wstring &argument : arguments)
        commandLine += L" " + quoted(argument);

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (captureOutput) {
        SECURITY_ATTRIBUTES inherit { sizeof inherit, nullptr, TRUE };
        CreatePipe(&readEnd, &writeEnd, &inherit, 0);
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION info {};
    Child child;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, captureOutput, flags, nullptr, nullptr,
                       &startup, &info)) {
        CloseHandle(info.hThread);
        child.process = info.hProcess;
        child.id = info.dwProcessId;
    }
    if (writeEnd)
        CloseHandle(writeEnd);
    child.output = readEnd;
    return child;
}

HANDLE namedEvent(const std::wstring &name)
{
    return CreateEventW(nullptr, TRUE, FALSE, name.c_str());
}

bool waitEvent(HANDLE event, DWORD ms)
{
    return WaitForSingleObject(event, ms) == WAIT_OBJECT_0;
}

} // namespace velkarion::wincheck
