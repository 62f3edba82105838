// The global shortcut against Windows' own hot-key table, with another process holding a
// combination as another program would.
#include "process_tools.h"
#include "win_check.h"

#include "win/hotkey_win.h"

#include <vector>

using namespace velkarion::host;
using namespace velkarion::host::win;
using namespace velkarion::wincheck;

namespace {

const HotkeySpec kAltShiftW { false, true, true, false, 'W' };
const HotkeySpec kCtrlAltF9 { true, true, false, false, VK_F9 };

HWND messageWindow()
{
    return CreateWindowExW(0, L"STATIC", L"hotkey", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

HotkeySpec chordArgument(const std::wstring &text)
{
    return text == L"ctrl-alt-f9" ? kCtrlAltF9 : kAltShiftW;
}

// Another program: holds a combination until told to stop.
int holderRole(const std::vector<std::wstring> &arguments)
{
    HANDLE ready = namedEvent(arguments.at(1));
    HANDLE stop = namedEvent(arguments.at(2));
    HWND window = messageWindow();
    GlobalShortcutWin shortcut(window);
    if (!shortcut.grab(chordArgument(arguments.at(0))))
        return 2;
    SetEvent(ready);
    WaitForSingleObject(stop, INFINITE);
    shortcut.release();
    return 0;
}
const bool holderRegistered = addRole("hotkey-holder", holderRole);

// Another program trying a combination: 0 when Windows gave it, 1 when it is taken.
int probeRole(const std::vector<std::wstring> &arguments)
{
    GlobalShortcutWin shortcut(messageWindow());
    const bool got = shortcut.grab(chordArgument(arguments.at(0)));
    shortcut.release();
    return got ? 0 : 1;
}
const bool probeRegistered = addRole("hotkey-probe", probeRole);

DWORD probe(const wchar_t *chord)
{
    return startRole(L"hotkey-probe", { chord }).waitExit(kStepLimitMs);
}

} // namespace

WIN_TEST(hotkey_modifiers_never_repeat)
{
    CHECK_EQ(hotkeyModifiers(kAltShiftW), UINT(MOD_NOREPEAT | MOD_ALT | MOD_SHIFT));
    CHECK_EQ(hotkeyModifiers(HotkeySpec { true, false, false, true, 'K' }), UINT(MOD_NOREPEAT | MOD_CONTROL | MOD_WIN));
}

WIN_TEST(a_combination_another_program_holds_is_refused_and_the_previous_one_stays)
{
    HWND window = messageWindow();
    GlobalShortcutWin shortcut(window);
    {
        ShortcutRegistration registration(shortcut);
        REQUIRE(registration.apply(kAltShiftW));
        CHECK_EQ(probe(L"alt-shift-w"), 1ul);

        const std::wstring ready = uniqueName(L"ready");
        const std::wstring stop = uniqueName(L"stop");
        HANDLE readyEvent = namedEvent(ready);
        HANDLE stopEvent = namedEvent(stop);
        Child holder = startRole(L"hotkey-holder", { L"ctrl-alt-f9", ready, stop });
        REQUIRE(waitEvent(readyEvent, kStepLimitMs));

        CHECK(!registration.apply(kCtrlAltF9));
        CHECK(registration.registered() == kAltShiftW);
        // Held by this process again, for real: another program cannot take it.
        CHECK_EQ(probe(L"alt-shift-w"), 1ul);

        // Once the other program lets go, the change goes through and frees the old one.
        SetEvent(stopEvent);
        CHECK_EQ(holder.waitExit(kStepLimitMs), 0ul);
        CHECK(registration.apply(kCtrlAltF9));
        CHECK(registration.registered() == kCtrlAltF9);
        CHECK_EQ(probe(L"alt-shift-w"), 0ul);
        CloseHandle(readyEvent);
        CloseHandle(stopEvent);
    }
    // Gone with the registration.
    CHECK_EQ(probe(L"ctrl-alt-f9"), 0ul);
    DestroyWindow(window);
}

WIN_TEST(only_hotkey_7101_starts_a_capture)
{
    HWND window = messageWindow();
    GlobalShortcutWin shortcut(window);
    int presses = 0;
    shortcut.activated = [&presses] { ++presses; };
    CHECK(shortcut.handleMessage(WM_HOTKEY, kHotkeyId));
    CHECK(!shortcut.handleMessage(WM_HOTKEY, 7102));
    CHECK(!shortcut.handleMessage(WM_TIMER, kHotkeyId));
    CHECK_EQ(presses, 1);
    DestroyWindow(window);
}

namespace {

void key(std::vector<INPUT> &inputs, WORD virtualKey, bool up)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
}

} // namespace

// A press through the system's keyboard input reaches the capture once. (Holding the keys down
// is left to Windows: Wine does not honour MOD_NOREPEAT and reports every auto-repeat.)
WIN_TEST(a_key_press_of_the_combination_starts_a_capture)
{
    HWND window = messageWindow();
    GlobalShortcutWin shortcut(window);
    int presses = 0;
    shortcut.activated = [&presses] { ++presses; };
    REQUIRE(shortcut.grab(HotkeySpec { false, true, true, false, VK_F8 }));
    // A second hot key pressed afterwards marks the end: keyboard input is handled in order.
    constexpr int kEndMark = 1;
    REQUIRE(RegisterHotKey(window, kEndMark, MOD_CONTROL | MOD_ALT, VK_F7));

    std::vector<INPUT> inputs;
    key(inputs, VK_MENU, false);
    key(inputs, VK_SHIFT, false);
    key(inputs, VK_F8, false);
    key(inputs, VK_F8, true);
    key(inputs, VK_F9, false); // not the combination
    key(inputs, VK_F9, true);
    key(inputs, VK_SHIFT, true);
    key(inputs, VK_CONTROL, false);
    key(inputs, VK_F7, false);
    key(inputs, VK_F7, true);
    key(inputs, VK_CONTROL, true);
    key(inputs, VK_MENU, true);
    REQUIRE(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size());

    bool ended = false;
    const DWORD start = GetTickCount();
    while (!ended && GetTickCount() - start < kStepLimitMs) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == window && msg.message == WM_HOTKEY && msg.wParam == kEndMark)
                ended = true;
            else if (msg.hwnd == window)
                shortcut.handleMessage(msg.message, msg.wParam);
            DispatchMessageW(&msg);
        }
    }
    CHECK(ended);
    CHECK_EQ(presses, 1);
    UnregisterHotKey(window, kEndMark);
    shortcut.release();
    DestroyWindow(window);
}
