// Start-up of the Windows host: the instance key, one instance per data folder across real
// processes, the job that ends children with the host, the environment and the arguments.
#include "process_tools.h"
#include "win_check.h"
#include "window_class.h"

#include "win/instance_lock_win.h"
#include "win/startup_win.h"
#include "win/text_win.h"
#include "win/window_actions_win.h"

#include "common/instance_key.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace velkarion::host::win;
using namespace velkarion::wincheck;

namespace {

// The exit code of an instance whose window was asked to show itself.
constexpr int kShown = 3;

const wchar_t kInstanceClass[] = L"VelkarionInstanceTest";

LRESULT CALLBACK instanceProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == showMessage() && message != 0) {
        showAndActivate(window);
        PostQuitMessage(IsWindowVisible(window) ? kShown : 4);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

// A host's start with the given home: a second instance looks for the first and ends with 0;
// the first marks its (hidden) window, says it is ready, and ends when shown or told to stop.
int instanceRole(const std::vector<std::wstring> &arguments)
{
    const std::wstring &home = arguments.at(0);
    HANDLE ready = namedEvent(arguments.at(1));
    HANDLE stop = namedEvent(arguments.at(2));
    InstanceLock lock = acquireInstanceLock(instanceKey(home));
    if (!lock.mutex)
        return kExitStartFailed;
    if (!lock.owned) {
        notifyRunningInstance(lock.key);
        releaseInstanceLock(lock);
        return kExitNormal;
    }
    velkarion::test::registerWindowClass(kInstanceClass, instanceProc);
    HWND window = CreateWindowExW(0, kInstanceClass, L"Velkarion", WS_OVERLAPPEDWINDOW, 10, 10, 640, 480, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return kExitStartFailed;
    markMainWindow(lock, window);
    SetEvent(ready);
    int code = kExitNormal;
    for (bool running = true; running;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0)
            break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                code = static_cast<int>(message.wParam);
                running = false;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DestroyWindow(window);
    releaseInstanceLock(lock);
    return code;
}
const bool instanceRegistered = addRole("instance", instanceRole);

// A child in the test's job that waits to be ended.
int sleeperRole(const std::vector<std::wstring> &)
{
    Sleep(INFINITE);
    return 0;
}
const bool sleeperRegistered = addRole("sleeper", sleeperRole);

// A host that joins its job, starts one child inside it and one that breaks away, names both
// on its output and waits to be killed.
int jobParentRole(const std::vector<std::wstring> &)
{
    if (!joinKillOnCloseJob())
        return 5;
    Child inside = startRole(L"sleeper", {});
    Child outside = startRole(L"sleeper", {}, false, CREATE_BREAKAWAY_FROM_JOB);
    std::printf("%lu %lu\n", inside.id, outside.id);
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
const bool jobParentRegistered = addRole("job-parent", jobParentRole);

struct Instance
{
    Child child;
    HANDLE ready;
    HANDLE stop;
};

Instance startInstance(const std::wstring &home)
{
    const std::wstring ready = uniqueName(L"ready");
    const std::wstring stop = uniqueName(L"stop");
    Instance instance { {}, namedEvent(ready), namedEvent(stop) };
    instance.child = startRole(L"instance", { home, ready, stop });
    return instance;
}

std::wstring testHome(const wchar_t *name)
{
    wchar_t temp[MAX_PATH] {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
}

} // namespace

WIN_TEST(instance_keys_fold_case_separators_and_trailing_separators)
{
    struct Row
    {
        const wchar_t *a;
        const wchar_t *b;
        bool same;
    };
    const Row rows[] = {
        { L"C:\\Users\\Kim\\Velkarion", L"c:\\users\\KIM\\velkarion", true },
        { L"C:\\Users\\Kim\\Velkarion", L"C:/Users/Kim/Velkarion", true },
        { L"C:\\Users\\Kim\\Velkarion", L"C:\\Users\\Kim\\Velkarion\\", true },
        { L"C:\\Users\\Kim\\Velkarion", L"C:\\Users\\Kim\\Velkarion\\\\//", true },
        { L"C:\\Users\\Kim\\Velkarion", L"C:\\Users\\Kim\\Velkarion Release", false },
        { L"C:\\", L"C:/", true },
        { L"C:\\", L"c:\\", true },
        { L"C:\\", L"D:\\", false },
    };
    for (const Row &row : rows) {
        const bool same = instanceKey(row.a) == instanceKey(row.b);
        if (same != row.same)
            fail(__FILE__, __LINE__, printable(row.a) + " vs " + printable(row.b));
    }
    // A drive root keeps its separator; the system's full path resolves the rest.
    CHECK_EQ(fullHomePath(L"C:/Data/../Data"), std::wstring(L"C:\\Data"));
    CHECK_EQ(toWide(velkarion::host::normalizedHome(toU16(fullHomePath(L"C:\\")))), std::wstring(L"C:\\"));
    // 64-bit FNV-1a over UTF-16 units with this C library's lower-case mapping.
    const std::uint64_t basis = 14695981039346656037ULL;
    CHECK_EQ(instanceKey(L"C:\\"), L"velkarion.velkarion."
                 + std::to_wstring((((basis ^ u'c') * 1099511628211ULL ^ u':') * 1099511628211ULL ^ u'\\')
                                   * 1099511628211ULL));
}

WIN_TEST(second_start_on_one_home_shows_the_first_and_ends)
{
    const std::wstring home = testHome(L"one-home-");
    Instance first = startInstance(home);
    REQUIRE(waitEvent(first.ready, kStepLimitMs));

    // Another spelling of the same folder is the same instance.
    Instance second = startInstance(home + L"/");
    CHECK_EQ(second.child.waitExit(kStepLimitMs), DWORD(kExitNormal));
    CHECK(!waitEvent(second.ready, 0));
    CHECK_EQ(first.child.waitExit(kStepLimitMs), DWORD(kShown));
}

WIN_TEST(starts_on_different_homes_both_run)
{
    Instance first = startInstance(testHome(L"home-a-"));
    REQUIRE(waitEvent(first.ready, kStepLimitMs));
    Instance second = startInstance(testHome(L"home-b-"));
    CHECK(waitEvent(second.ready, kStepLimitMs));
    CHECK_EQ(first.child.waitExit(0), DWORD(STILL_ACTIVE));

    SetEvent(first.stop);
    SetEvent(second.stop);
    CHECK_EQ(first.child.waitExit(kStepLimitMs), DWORD(kExitNormal));
    CHECK_EQ(second.child.waitExit(kStepLimitMs), DWORD(kExitNormal));
}

WIN_TEST(a_released_lock_lets_the_next_start_own_the_home)
{
    const std::wstring key = instanceKey(testHome(L"released-"));
    InstanceLock first = acquireInstanceLock(key);
    CHECK(first.owned);
    releaseInstanceLock(first);
    InstanceLock next = acquireInstanceLock(key);
    CHECK(next.owned);
    releaseInstanceLock(next);
    // With no instance running, a second start gives up after its tries.
    CHECK(!notifyRunningInstance(key, { 3, 1 }));
}

WIN_TEST(an_instance_that_crashed_does_not_block_the_next_start)
{
    const std::wstring home = testHome(L"crashed-");
    Instance crashed = startInstance(home);
    REQUIRE(waitEvent(crashed.ready, kStepLimitMs));
    // A start during the crash keeps the mutex alive, so the next one finds it abandoned.
    InstanceLock waiting = acquireInstanceLock(instanceKey(home));
    CHECK(waiting.mutex && !waiting.owned);
    crashed.child.kill();
    CHECK(crashed.child.waitExit(kStepLimitMs) != STILL_ACTIVE);

    InstanceLock next = acquireInstanceLock(instanceKey(home));
    CHECK(next.owned);
    releaseInstanceLock(next);
    releaseInstanceLock(waiting);
}

WIN_TEST(killing_the_host_ends_its_children_but_not_one_that_broke_away)
{
    Child parent = startRole(L"job-parent", {}, true);
    REQUIRE(parent.process != nullptr);
    unsigned long insideId = 0;
    unsigned long outsideId = 0;
    const std::string line = parent.readLine();
    REQUIRE(std::sscanf(line.c_str(), "%lu %lu", &insideId, &outsideId) == 2);
    HANDLE inside = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, insideId);
    HANDLE outside = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, outsideId);
    REQUIRE(inside && outside);
    CHECK_EQ(WaitForSingleObject(inside, 0), DWORD(WAIT_TIMEOUT));

    parent.kill();
    CHECK_EQ(WaitForSingleObject(inside, kStepLimitMs), DWORD(WAIT_OBJECT_0));
    CHECK_EQ(WaitForSingleObject(outside, 0), DWORD(WAIT_TIMEOUT));
    TerminateProcess(outside, 0);
    CloseHandle(inside);
    CloseHandle(outside);
}

WIN_TEST(home_variable_defaults_under_appdata)
{
    SetEnvironmentVariableW(L"APPDATA", L"C:\\Users\\Kim\\AppData\\Roaming");
    SetEnvironmentVariableW(L"VELKARION_HOME", nullptr);
    _wputenv(L"VELKARION_HOME=");
    settleHomeVariable();
    const std::wstring expected = L"C:\\Users\\Kim\\AppData\\Roaming\\velkarion.velkarion\\Velkarion Release";
    CHECK_EQ(environmentVariable(L"VELKARION_HOME"), expected);
    // The C library's copy, which the toolkit reads, agrees.
    const wchar_t *seen = _wgetenv(L"VELKARION_HOME");
    CHECK(seen && expected == seen);
    CHECK_EQ(instanceHome(), expected);

    SetEnvironmentVariableW(L"VELKARION_HOME", L"D:\\Mine");
    settleHomeVariable();
    CHECK_EQ(environmentVariable(L"VELKARION_HOME"), std::wstring(L"D:\\Mine"));
    SetEnvironmentVariableW(L"VELKARION_HOME", nullptr);
    CHECK_EQ(instanceHome(), std::wstring(L"C:\\Users\\Kim\\AppData\\Roaming\\velkarion.velkarion\\Velkarion"));
}

WIN_TEST(arguments_become_utf8_and_bad_ones_become_empty)
{
    const std::wstring tooLong(32768, L'x');
    const std::wstring longest(32767, L'y');
    const wchar_t unpaired[] = { L'a', 0xD800, L'b', 0 };
    const wchar_t *argv[] = { L"Velkarion.exe", L"\uD55C\uAE00 text", unpaired, tooLong.c_str(), longest.c_str(), L"" };
    const std::vector<std::string> arguments = utf8Arguments(6, argv);
    REQUIRE(arguments.size() == 5u);
    CHECK_EQ(arguments[0], std::string("\xED\x95\x9C\xEA\xB8\x80 text"));
    CHECK_EQ(arguments[1], std::string());
    CHECK_EQ(arguments[2], std::string());
    CHECK_EQ(arguments[3].size(), 32767u);
    CHECK_EQ(arguments[4], std::string());
}
