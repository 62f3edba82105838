#pragma once

// Plain C++ with no toolkit: the Windows host's Win32 half reads it too.

#include <array>
#include <cstdint>
#include <string_view>

namespace velkarion::core {

// A key that can be the main key of the global shortcut, in each numbering that names it.
struct ShortcutKey
{
    std::string_view label;
    int virtualKey; // Windows virtual-key code, the one the `hotkey` map keys on
    int keyCode; // macOS virtual key code, carried in the map as `keyCode`
    std::uint32_t keysym; // X11 key symbol
};

// Space, A–Z, 0–9 and F1–F12, nothing else.
inline constexpr std::array<ShortcutKey, 49> kShortcutKeys { {
    { "Space", 32, 49, 0x0020 },
    { "A", 65, 0, 0x0061 },
    { "B", 66, 11, 0x0062 },
    { "C", 67, 8, 0x0063 },
    { "D", 68, 2, 0x0064 },
    { "E", 69, 14, 0x0065 },
    { "F", 70, 3, 0x0066 },
    { "G", 71, 5, 0x0067 },
    { "H", 72, 4, 0x0068 },
    { "I", 73, 34, 0x0069 },
    { "J", 74, 38, 0x006a },
    { "K", 75, 40, 0x006b },
    { "L", 76, 37, 0x006c },
    { "M", 77, 46, 0x006d },
    { "N", 78, 45, 0x006e },
    { "O", 79, 31, 0x006f },
    { "P", 80, 35, 0x0070 },
    { "Q", 81, 12, 0x0071 },
    { "R", 82, 15, 0x0072 },
    { "S", 83, 1, 0x0073 },
    { "T", 84, 17, 0x0074 },
    { "U", 85, 32, 0x0075 },
    { "V", 86, 9, 0x0076 },
    { "W", 87, 13, 0x0077 },
    { "X", 88, 7, 0x0078 },
    { "Y", 89, 16, 0x0079 },
    { "Z", 90, 6, 0x007a },
    { "0", 48, 29, 0x0030 },
    { "1", 49, 18, 0x0031 },
    { "2", 50, 19, 0x0032 },
    { "3", 51, 20, 0x0033 },
    { "4", 52, 21, 0x0034 },
    { "5", 53, 23, 0x0035 },
    { "6", 54, 22, 0x0036 },
    { "7", 55, 26, 0x0037 },
    { "8", 56, 28, 0x0038 },
    { "9", 57, 25, 0x0039 },
    { "F1", 112, 122, 0xffbe },
    { "F2", 113, 120, 0xffbf },
    { "F3", 114, 99, 0xffc0 },
    { "F4", 115, 118, 0xffc1 },
    { "F5", 116, 96, 0xffc2 },
    { "F6", 117, 97, 0xffc3 },
    { "F7", 118, 98, 0xffc4 },
    { "F8", 119, 100, 0xffc5 },
    { "F9", 120, 101, 0xffc6 },
    { "F10", 121, 109, 0xffc7 },
    { "F11", 122, 103, 0xffc8 },
    { "F12", 123, 111, 0xffc9 },
} };

constexpr const ShortcutKey *shortcutKeyForVirtualKey(int virtualKey)
{
    for (const ShortcutKey &key : kShortcutKeys) {
        if (key.virtualKey == virtualKey)
            return &key;
    }
    return nullptr;
}

// The global shortcut, typed. The member defaults are what a missing (or mistyped) entry of the
// `hotkey` map means: Alt and Shift held, Ctrl and the Windows key not, Space. `virtualKey` may
// name a key outside the table; only the recorder keeps to it.
struct HotkeySpec
{
    bool control = false;
    bool option = true; // Alt
    bool shift = true;
    bool command = false; // the Windows key (Super on X11)
    int virtualKey = 32;
    bool operator==(const HotkeySpec &) const = default;
};

// The shortcut a new configuration starts with: Alt+Shift+W.
inline constexpr HotkeySpec kDefaultHotkeySpec { false, true, true, false, 87 };

} // namespace velkarion::core
