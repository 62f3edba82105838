#include "instance_lock_win.h"

#include "startup_win.h"

#include <cwctype>

namespace velkarion::host::win {

namespace {

constexpr DWORD kMaxPathUnits = 32768;
constexpr wchar_t kKeyPrefix[] = L"velkarion.velkarion.";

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

std::wstring normalizedHome(std::wstring_view home)
{
    std::wstring path(home);
    if (!path.empty()) {
        std::wstring full(kMaxPathUnits, L'\0');
        const DWORD length = GetFullPathNameW(path.c_str(), kMaxPathUnits, full.data(), nullptr);
        if (length > 0 && length < kMaxPathUnits) {
            full.resize(length);
            path = std::move(full);
        }
    }
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

std::uint64_t instanceHash(std::wstring_view normalized)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (wchar_t unit : normalized) {
        if (unit == L'/')
            unit = L'\\';
        const auto lowered = static_cast<std::uint16_t>(std::towlower(static_cast<wint_t>(unit)));
        hash = (hash ^ lowered) * 1099511628211ULL;
    }
    return hash;
}

std::wstring instanceKey(std::wstring_view home)
{
    return kKeyPrefix + std::to_wstring(instanceHash(normalizedHome(home)));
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
