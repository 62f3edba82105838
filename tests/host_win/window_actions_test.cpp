// The host window's actions on real windows of the Wine desktop, the link and path openers,
// the title-bar theme choice and the program's resources.
#include "win_check.h"
#include "window_class.h"

#include "win/shell_open_win.h"
#include "win/text_win.h"
#include "win/window_actions_win.h"

#include "common/window_rules.h"

#include <cmath>
#include <limits>
#include <string>

using namespace velkarion::host::win;
using namespace velkarion::wincheck;

namespace {

const wchar_t kWindowClass[] = L"VelkarionWindowTest";

LRESULT CALLBACK hostLikeProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_GETMINMAXINFO) {
        applyMinimumTrackSize(window, *reinterpret_cast<MINMAXINFO *>(l));
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

// A top-level window like the host's, destroyed at the end of the case.
struct TestWindow
{
    HWND handle = nullptr;
    TestWindow(int x, int y, int width, int height)
    {
        velkarion::test::registerWindowClass(kWindowClass, hostLikeProc);
        handle = CreateWindowExW(0, kWindowClass, L"Velkarion", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(handle, SW_SHOWNOACTIVATE);
    }
    ~TestWindow() { DestroyWindow(handle); }
    RECT frame() const
    {
        RECT r {};
        GetWindowRect(handle, &r);
        return r;
    }
};

RECT workAreaOf(HWND window)
{
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

std::string describe(const RECT &r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ","
        + std::to_string(r.bottom) + ")";
}

bool sameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void checkRect(const char *file, int line, const RECT &actual, const RECT &expected)
{
    if (!sameRect(actual, expected))
        fail(file, line, "frame " + describe(actual) + ", expected " + describe(expected));
}

std::string resourceText(LPCWSTR type, LPCWSTR name)
{
    HRSRC found = FindResourceW(nullptr, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char *>(LockResource(loaded)), SizeofResource(nullptr, found));
}

} // namespace

WIN_TEST(grow_height_on_a_real_window)
{
    TestWindow window(100, 200, 600, 500);
    REQUIRE(window.handle != nullptr);
    const RECT area = workAreaOf(window.handle);
    const RECT before = window.frame();
    const long height = before.bottom - before.top;
    const long areaHeight = area.bottom - area.top;
    REQUIRE(areaHeight > height + 100);
    const UINT dpi = GetDpiForWindow(window.handle);
    const long step = static_cast<long>(std::ceil(50.0 * dpi / 96));

    CHECK(growWindowHeight(window.handle, 50));
    checkRect(__FILE__, __LINE__, window.frame(), RECT { before.left, before.top, before.right, before.bottom + step });

    // Far more than fits: the whole work area's height, never above its top.
    CHECK(growWindowHeight(window.handle, 100000));
    checkRect(__FILE__, __LINE__, window.frame(), RECT { before.left, area.top, before.right, area.bottom });
    CHECK(!growWindowHeight(window.handle, 10));
    CHECK(!growWindowHeight(window.handle, std::numeric_limits<double>::infinity()));
}

WIN_TEST(grow_height_leaves_a_maximized_or_minimized_window_alone)
{
    TestWindow window(100, 200, 600, 400);
    ShowWindow(window.handle, SW_MAXIMIZE);
    const RECT maximized = window.frame();
    CHECK(!growWindowHeight(window.handle, 50));
    checkRect(__FILE__, __LINE__, window.frame(), maximized);
    ShowWindow(window.handle, SW_MINIMIZE);
    CHECK(!growWindowHeight(window.handle, 50));
}

WIN_TEST(window_cannot_be_smaller_than_the_minimum)
{
    CHECK_EQ(minimumTrackSize(96).x, 540L);
    CHECK_EQ(minimumTrackSize(96).y, 500L);
    CHECK_EQ(minimumTrackSize(144).x, 810L);
    CHECK_EQ(minimumTrackSize(120).y, 625L);
    CHECK_EQ(minimumTrackSize(100).x, 562L); // 562.5, truncated

    TestWindow window(50, 50, 800, 700);
    SetWindowPos(window.handle, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT frame = window.frame();
    const POINT minimum = minimumTrackSize(GetDpiForWindow(window.handle));
    CHECK_EQ(frame.right - frame.left, minimum.x);
    CHECK_EQ(frame.bottom - frame.top, minimum.y);
}

WIN_TEST(pin_puts_the_window_in_the_topmost_band_and_takes_it_out)
{
    TestWindow window(100, 100, 600, 500);
    const RECT before = window.frame();
    CHECK(pinWindow(window.handle, true));
    CHECK((GetWindowLongW(window.handle, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    CHECK(pinWindow(window.handle, false));
    CHECK((GetWindowLongW(window.handle, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0);
    checkRect(__FILE__, __LINE__, window.frame(), before);
}

WIN_TEST(links_are_checked_before_anything_starts)
{
    struct Row
    {
        const wchar_t *url;
        bool accepted;
    };
    const Row rows[] = {
        { L"https://velkarion.app/releases", true },
        { L"HTTPS://VELKARION.APP", true },
        { L"mailto:support@velkarion.app", true },
        { L"MailTo:x", true },
        { L"https://", false },
        { L"mailto:", false },
        { L"http://velkarion.app", false },
        { L"file:///C:/Windows/notepad.exe", false },
        { L"ftp://velkarion.app", false },
        { L"https://velkarion.app/a b", false },
        { L"https://velkarion.app/\"", false },
        { L"https://velkarion.app/\t", false },
        { L"https://velkarion.app/\x7f", false },
        { L"https://velkarion.app/\x01", false },
        { L"https://velkarion.app/\u00e4\uD55C", true },
        { L"", false },
    };
    // Refused links fail with "invalid parameter" and start nothing; accepted ones would start
    // the browser, so only the rule is asked about them.
    for (const Row &row : rows) {
        const bool accepted = row.accepted ? velkarion::host::acceptableUrl(toU16(row.url))
                                           : openUrl(row.url) != ERROR_INVALID_PARAMETER;
        if (accepted != row.accepted)
            fail(__FILE__, __LINE__, printable(row.url) + (row.accepted ? " refused" : " accepted"));
    }
    CHECK_EQ(openUrl(L"https://velkarion.app/\" --evil"), DWORD(ERROR_INVALID_PARAMETER));
}

WIN_TEST(rundll32_command_line_is_exact)
{
    CHECK_EQ(rundll32CommandLine(L"C:\\Windows\\system32", L"https://velkarion.app/r?a=1&b=2"),
             std::wstring(L"\"C:\\Windows\\system32\\rundll32.exe\" url.dll,FileProtocolHandler "
                          L"https://velkarion.app/r?a=1&b=2"));
    CHECK_EQ(rundll32CommandLine(L"D:\\Win Dir\\System32", L"mailto:a@b"),
             std::wstring(L"\"D:\\Win Dir\\System32\\rundll32.exe\" url.dll,FileProtocolHandler mailto:a@b"));
}

WIN_TEST(open_path_reports_windows_errors)
{
    CHECK_EQ(openPath(L""), DWORD(ERROR_INVALID_PARAMETER));
    CHECK_EQ(openPath(L"C:/velkarion-no-such-folder/no-such-file.txt"), DWORD(ERROR_PATH_NOT_FOUND));
    CHECK_EQ(openPath(L"C:\\velkarion-no-such-file.txt"), DWORD(ERROR_FILE_NOT_FOUND));
}

WIN_TEST(title_bar_follows_apps_use_light_theme)
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    HKEY personalize = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &personalize, nullptr)
            == ERROR_SUCCESS);
    RegDeleteValueW(personalize, L"AppsUseLightTheme");
    CHECK(!appsUseLightTheme().has_value());
    for (DWORD value : { DWORD(0), DWORD(1) }) {
        RegSetValueExW(personalize, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                       sizeof value);
        CHECK(appsUseLightTheme() == value);
    }
    // A value of another type is not a choice.
    RegSetValueExW(personalize, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"0"), 4);
    CHECK(!appsUseLightTheme().has_value());
    RegDeleteValueW(personalize, L"AppsUseLightTheme");
    RegCloseKey(personalize);

    TestWindow window(100, 100, 600, 500);
    applyTitleBarTheme(window.handle); // with no choice recorded: changes nothing, must not fail
}

WIN_TEST(resources_carry_icon_version_and_manifest)
{
    CHECK(FindResourceW(nullptr, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr);

    wchar_t self[MAX_PATH] {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(self, nullptr);
    REQUIRE(size > 0);
    std::string block(size, '\0');
    REQUIRE(GetFileVersionInfoW(self, 0, size, block.data()));
    for (const wchar_t *name : { L"\\StringFileInfo\\040904B0\\ProductVersion", L"\\StringFileInfo\\040904B0\\FileVersion" }) {
        wchar_t *value = nullptr;
        UINT length = 0;
        CHECK(VerQueryValueW(block.data(), name, reinterpret_cast<void **>(&value), &length));
        CHECK(value && std::wstring(value) == L"1.0.10+11");
    }

    const std::string manifest = resourceText(RT_MANIFEST, MAKEINTRESOURCEW(1));
    CHECK(manifest.find("level=\"asInvoker\"") != std::string::npos);
    CHECK(manifest.find(">PerMonitorV2<") != std::string::npos);
    CHECK(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
}
