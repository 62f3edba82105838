#include "instance_lock_win.h"

#include "common/instance_key.h"
#include "startup_win.h"
#include "text_win.h"

namespace velkarion::host::win {

namespace {

constexpr DWORD kMaxPathUnits = 32768;

struct WindowSearch
{
    const wchar_t *key;
    HWND found;
};

BOOL CALLBACK findMarkedWindow(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<WindowSearch *>(parameter);
    if (GetPropW(window, search->key) == nullptr)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

std::wstring instanceHome()
{
    const std::wstring home = environmentVariable(L"VELKARION_HOME");
    if (!home.empty())
        return home;
    return environmentVariable(L"APPDATA") + L"\\velkarion.velkarion\\Velkarion";
}

std::wstring fullHomePath(std::wstring_view home)
{
    std::wstring path(home);
    if (path.empty())
        return path;
    std::wstring full(kMaxPathUnits, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), kMaxPathUnits, full.data(), nullptr);
    if (length == 0 || length >= kMaxPathUnits)
        return path;
    full.resize(length);
    return full;
}

std::wstring instanceKey(std::wstring_view home)
{
    return toWide(host::instanceKey(toU16(fullHomePath(home)), HomeCase::Fold));
}

InstanceLock acquireInstanceLock(const std::wstring &key)
{
    InstanceLock lock;
    lock.key = key;
    const std::wstring name = L"Local\\" + key;
    lock.mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!lock.mutex)
        return lock;
    const DWORD wait = WaitForSingleObject(lock.mutex, 0);
    // An abandoned mutex belonged to an instance that crashed: this one takes over.
    lock.owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    return lock;
}

void releaseInstanceLock(InstanceLock &lock)
{
    if (lock.window && IsWindow(lock.window))
        RemovePropW(lock.window, lock.key.c_str());
    lock.window = nullptr;
    if (lock.mutex) {
        if (lock.owned)
            ReleaseMutex(lock.mutex);
        CloseHandle(lock.mutex);
    }
    lock.mutex = nullptr;
    lock.owned = false;
}

bool markMainWindow(InstanceLock &lock, HWND window)
{
    lock.window = window;
    return SetPropW(window, lock.key.c_str(), reinterpret_cast<HANDLE>(1)) != FALSE;
}

UINT showMessage()
{
    return RegisterWindowMessageW(kShowMessageName);
}

bool notifyRunningInstance(const std::wstring &key, InstanceSearch search)
{
    const UINT message = showMessage();
    for (int attempt = 0; attempt < search.tries; ++attempt) {
        if (attempt > 0)
            Sleep(search.intervalMs);
        WindowSearch found { key.c_str(), nullptr };
        EnumWindows(findMarkedWindow, reinterpret_cast<LPARAM>(&found));
        if (!found.found)
            continue;
        DWORD process = 0;
        GetWindowThreadProcessId(found.found, &process);
        if (process)
            AllowSetForegroundWindow(process);
        PostMessageW(found.found, message, 0, 0);
        return true;
    }
    return false;
}

} // namespace velkarion::host::win
