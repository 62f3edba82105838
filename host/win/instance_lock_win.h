#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace velkarion::host::win {

// The message a second start posts to the running instance's window.
inline constexpr wchar_t kShowMessageName[] = L"velkarion.velkarion.Show";

// The data folder the key is made from: VELKARION_HOME, else the folder under APPDATA.
std::wstring instanceHome();
// The system's full path of `home` (when it has fewer than 32768 units), else `home` itself.
std::wstring fullHomePath(std::wstring_view home);
// The instance key of a home: its full path, then the shared rules (trailing separators, hash)
// with letter case folded, since Windows treats such spellings as one folder.
std::wstring instanceKey(std::wstring_view home);

// One running instance per data folder: a mutex named after the key, and the key as a property
// on the main window so a second start can find that window.
struct InstanceLock
{
    HANDLE mutex = nullptr;
    bool owned = false;
    std::wstring key;
    HWND window = nullptr;
};

// Opens (or creates) "Local\" + key without waiting for it. No mutex handle means the start
// must fail; `owned` says whether this process is the instance.
InstanceLock acquireInstanceLock(const std::wstring &key);
// Forgets the window's property (when the window still exists) and gives up the mutex.
void releaseInstanceLock(InstanceLock &lock);
// Marks `window` as the instance's main window.
bool markMainWindow(InstanceLock &lock, HWND window);

// The registered "Show" message; 0 if the system refused to register it.
UINT showMessage();

// How a second start looks for the first one's window.
struct InstanceSearch
{
    int tries = 100;
    DWORD intervalMs = 50;
};

// Looks for the top-level window that carries the key's property, lets its process come to the
// foreground and posts "Show" to it. False when no such window turned up in time.
bool notifyRunningInstance(const std::wstring &key, InstanceSearch search = {});

} // namespace velkarion::host::win
