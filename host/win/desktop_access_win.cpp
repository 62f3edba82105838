#include "desktop_access_win.h"

#include "window_actions_win.h"

#include <cstring>
#include <vector>

namespace velkarion::host::win {

namespace {

std::u16string fromWide(const wchar_t *text, std::size_t length)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text), length);
}

INPUT key(WORD virtualKey, bool up)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

} // namespace

bool modifierHeld()
{
    for (const int vk : { VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN }) {
        if (GetAsyncKeyState(vk) & 0x8000)
            return true;
    }
    return false;
}

bool sendCtrlChord(char letter)
{
    INPUT inputs[] = {
        key(VK_CONTROL, false),
        key(static_cast<WORD>(letter), false),
        key(static_cast<WORD>(letter), true),
        key(VK_CONTROL, true),
    };
    return SendInput(4, inputs, sizeof(INPUT)) == 4;
}

std::uint64_t clipboardSequence()
{
    return GetClipboardSequenceNumber();
}

bool isOwnProcessWindow(WindowId window)
{
    DWORD pid = 0;
    return window != 0 && GetWindowThreadProcessId(toHwnd(window), &pid) && pid == GetCurrentProcessId();
}

WindowId DesktopAccessWin::foregroundWindow()
{
    return toWindowId(GetForegroundWindow());
}

bool DesktopAccessWin::windowExists(WindowId window)
{
    return window != 0 && IsWindow(toHwnd(window));
}

ProgramIdentity DesktopAccessWin::programIdentity(WindowId window)
{
    ProgramIdentity program;
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(toHwnd(window), &pid) || pid == 0)
        return program;
    program.processId = pid;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return program;
    std::vector<wchar_t> path(32768);
    DWORD size = static_cast<DWORD>(path.size());
    if (QueryFullProcessImageNameW(process, 0, path.data(), &size))
        program.path = fromWide(path.data(), size);
    CloseHandle(process);
    return program;
}

std::u16string DesktopAccessWin::windowTitle(WindowId window)
{
    wchar_t title[1024];
    const int length = GetWindowTextW(toHwnd(window), title, 1024);
    return length > 0 ? fromWide(title, static_cast<std::size_t>(length)) : std::u16string();
}

void DesktopAccessWin::activate(WindowId window)
{
    SetForegroundWindow(toHwnd(window));
}

bool DesktopAccessWin::writeClipboard(const std::u16string &text)
{
    if (!OpenClipboard(m_owner))
        return false;
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void *data = memory ? GlobalLock(memory) : nullptr;
    bool handedOver = false;
    if (data) {
        std::memcpy(data, text.c_str(), bytes);
        GlobalUnlock(memory);
        // Once set, the memory belongs to the clipboard.
        handedOver = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (memory && !handedOver)
        GlobalFree(memory);
    CloseClipboard();
    return handedOver;
}

std::optional<std::u16string> DesktopAccessWin::clipboardText()
{
    if (!OpenClipboard(m_owner))
        return std::nullopt;
    std::optional<std::u16string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *units = static_cast<const wchar_t *>(GlobalLock(data))) {
            const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < room && units[length] != L'\0')
                ++length;
            text = fromWide(units, length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

CapturePaste::WindowHooks windowHooks(HWND mainWindow, std::chrono::milliseconds pollInterval)
{
    return {
        [](WindowId window) { return isOwnProcessWindow(window); },
        [mainWindow] { ShowWindow(mainWindow, SW_HIDE); },
        [mainWindow] { showAndActivate(mainWindow); },
        [mainWindow, pollInterval](PollTimer timer, bool run) {
            const UINT_PTR id = static_cast<UINT_PTR>(timer);
            if (run)
                SetTimer(mainWindow, id, static_cast<UINT>(pollInterval.count()), nullptr);
            else
                KillTimer(mainWindow, id);
        },
    };
}

bool handleTimer(CapturePaste &machine, UINT message, WPARAM timerId)
{
    if (message != WM_TIMER)
        return false;
    if (timerId == static_cast<WPARAM>(PollTimer::Capture))
        machine.poll(PollTimer::Capture);
    else if (timerId == static_cast<WPARAM>(PollTimer::Paste))
        machine.poll(PollTimer::Paste);
    else
        return false;
    return true;
}

} // namespace velkarion::host::win
