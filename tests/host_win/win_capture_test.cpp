// The Win32 side of capture and paste on real windows: the clipboard with its sequence number,
// the program and title of a window, the Ctrl chords typed into a real Edit control, and one
// whole capture and paste of such a control through UI Automation where the system offers it.
#include "poll_loop.h"
#include "window_class.h"
#include "win/desktop_access_win.h"
#include "win/uia_target_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>
#include <vector>

using namespace velkarion::host;
using namespace velkarion::host::win;
using namespace std::chrono_literals;
using velkarion::test::PollLoop;

namespace {

const wchar_t kFrameClass[] = L"VelkarionCaptureTestFrame";

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(window, message, w, l);
}

// A top-level window holding one Edit control, in front with the control focused.
struct EditorWindow
{
    HWND frame = nullptr;
    HWND edit = nullptr;

    EditorWindow(const wchar_t *title, const wchar_t *text)
    {
        velkarion::test::registerWindowClass(kFrameClass, frameProc);
        frame = CreateWindowExW(0, kFrameClass, title, WS_OVERLAPPEDWINDOW, 100, 100, 500, 200, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        edit = CreateWindowExW(0, L"EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 400,
                               30, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(frame, SW_SHOW);
        SetForegroundWindow(frame);
        SetFocus(edit);
    }
    ~EditorWindow()
    {
        if (IsWindow(frame))
            DestroyWindow(frame);
    }
    std::u16string text() const
    {
        wchar_t buffer[512] = {};
        const int length = GetWindowTextW(edit, buffer, 512);
        return std::u16string(reinterpret_cast<const char16_t *>(buffer), length);
    }
};

// Lets the window manager and the windows settle: runs the loop until `done` holds.
bool settle(PollLoop &loop, const std::function<bool()> &done)
{
    return loop.runUntil(done, 10s);
}

std::string narrow(const std::u16string &text)
{
    return std::string(text.begin(), text.end()); // for messages; the texts here are ASCII
}

} // namespace

TEST(WinDesktop, ClipboardWritesReadBackAndMoveTheSequenceNumber)
{
    PollLoop loop;
    EditorWindow owner(L"Clipboard owner", L"");
    DesktopAccessWin desktop(owner.frame);

    const std::u16string texts[] = { u"plain", u"한국어 😀 and \"quotes\"", u"" };
    std::uint64_t previous = desktop.clipboardStamp();
    for (const std::u16string &text : texts) {
        ASSERT_TRUE(desktop.writeClipboard(text));
        const std::uint64_t stamp = desktop.clipboardStamp();
        EXPECT_NE(stamp, previous);
        previous = stamp;
        const std::optional<std::u16string> back = desktop.clipboardText();
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == text) << back->size() << " units back for " << text.size();
    }

    // Another thread holding the clipboard open: the write fails and changes nothing.
    ASSERT_TRUE(desktop.writeClipboard(u"kept"));
    std::atomic<int> step = 0;
    std::thread holder([&] {
        OpenClipboard(nullptr);
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        CloseClipboard();
    });
    while (step != 1)
        std::this_thread::yield();
    const std::uint64_t before = desktop.clipboardStamp();
    EXPECT_FALSE(desktop.writeClipboard(u"refused"));
    EXPECT_EQ(desktop.clipboardStamp(), before);
    step = 2;
    holder.join();
    EXPECT_TRUE(desktop.clipboardText() == std::optional<std::u16string>(u"kept"));
}

TEST(WinDesktop, AWindowsProgramTitleAndLife)
{
    PollLoop loop;
    auto editor = std::make_unique<EditorWindow>(L"Draft \u2013 Editor", L"x");
    DesktopAccessWin desktop(editor->frame);
    const WindowId id = toWindowId(editor->frame);
    EXPECT_TRUE(desktop.windowTitle(id) == u"Draft \u2013 Editor");
    const ProgramIdentity program = desktop.programIdentity(id);
    EXPECT_TRUE(programName(program.path) == u"host_win_capture_tests.exe") << narrow(program.path);
    EXPECT_EQ(program.processId, std::int64_t(GetCurrentProcessId()));
    EXPECT_TRUE(isOwnProcessWindow(id));
    EXPECT_TRUE(desktop.windowExists(id));
    EXPECT_TRUE(settle(loop, [&] { return desktop.foregroundWindow() == id; }));
    EXPECT_FALSE(desktop.modifierHeld());
    editor.reset();
    EXPECT_FALSE(desktop.windowExists(id));
    EXPECT_TRUE(desktop.programIdentity(id).path.empty());
    EXPECT_FALSE(isOwnProcessWindow(id));
}

namespace {

// The keys the Edit control receives, as "+VK" (down) and "-VK" (up).
std::vector<std::string> g_keys;
WNDPROC g_editProc = nullptr;

LRESULT CALLBACK recordingEditProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        g_keys.push_back((message == WM_KEYDOWN ? "+" : "-") + std::to_string(w));
    return CallWindowProcW(g_editProc, window, message, w, l);
}

} // namespace

TEST(WinDesktop, CtrlChordsReachTheFocusedFieldAndPaste)
{
    PollLoop loop;
    EditorWindow editor(L"Chords", L"hello");
    g_keys.clear();
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(editor.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recordingEditProc)));
    DesktopAccessWin desktop(editor.frame);
    ASSERT_TRUE(settle(loop, [&] { return GetForegroundWindow() == editor.frame && GetFocus() == editor.edit; }));
    ASSERT_TRUE(desktop.writeClipboard(u"world"));
    ASSERT_TRUE(sendCtrlChord('A'));
    const std::vector<std::string> chordA { "+17", "+65", "-65", "-17" };
    ASSERT_TRUE(settle(loop, [&] { return g_keys.size() >= chordA.size(); }));
    EXPECT_EQ(g_keys, chordA);
    // Wine's Edit control ignores Ctrl+A (Windows' selects all), so the selection is set here.
    SendMessageW(editor.edit, EM_SETSEL, 0, -1);
    ASSERT_TRUE(sendCtrlChord('V'));
    EXPECT_TRUE(settle(loop, [&] { return editor.text() == u"world"; })) << narrow(editor.text());
    // The chord lets go of Ctrl again.
    EXPECT_TRUE(settle(loop, [&] { return !desktop.modifierHeld(); }));
}

TEST(WinDesktop, AnEditControlCapturedAndPastedBackThroughTheHost)
{
    PollLoop loop;
    EditorWindow editor(L"Notes", L"hello big world");
    SendMessageW(editor.edit, EM_SETSEL, 6, 9);
    DesktopAccessWin desktop(editor.frame);
    ASSERT_TRUE(settle(loop, [&] { return GetForegroundWindow() == editor.frame && GetFocus() == editor.edit; }));
    ASSERT_TRUE(desktop.writeClipboard(u"from the clipboard"));

    // Whether this system's UI Automation client can be created at all. Under Wine 8.0 it cannot:
    // CoCreateInstance answers REGDB_E_CLASSNOTREG (0x80040154), and uiautomationcore.dll's own
    // DllGetClassObject is an unimplemented stub that ends the process when called.
    bool automation = false;
    std::thread probe([&] { automation = makeUiaTargetAccess()->automationAvailable(); });
    probe.join();
    std::cout << "UI Automation client " << (automation ? "available" : "not available") << std::endl;

    // The host's own window stays out of the way: this case is about the editor.
    const WindowId hostWindow = 0x7fff0001;
    std::vector<CaptureCall> captures;
    std::vector<std::string> errors;
    int shown = 0;
    HostTimings timings;
    CapturePaste::WindowHooks hooks {
        [hostWindow](WindowId window) { return window == hostWindow; },
        [] {},
        [&] { ++shown; },
        [&](PollTimer timer, bool run) { loop.setTimer(timer, run, timings.poll); },
    };
    CapturePaste machine(desktop, std::make_unique<CaptureWorker>(makeUiaTargetAccess), hooks, timings);
    loop.setMachine(&machine);
    machine.captured = [&](const CaptureCall &call) { captures.push_back(call); };
    machine.failed = [&](const std::string &message) { errors.push_back(message); };

    // Excluded by its program name in another letter case: nothing happens.
    machine.setExcludedApps({ u"HOST_WIN_CAPTURE_TESTS.EXE" });
    machine.startCapture();
    EXPECT_FALSE(machine.capturePending());
    machine.setExcludedApps({});

    machine.startCapture();
    ASSERT_TRUE(loop.runUntil([&] { return !captures.empty() || !errors.empty(); }, 10s));
    ASSERT_TRUE(errors.empty()) << errors.front();
    const CaptureCall &call = captures.front();
    EXPECT_TRUE(call.appId == u"host_win_capture_tests.exe") << narrow(call.appId);
    EXPECT_TRUE(call.title == u"Notes");
    EXPECT_FALSE(call.truncated);

    std::optional<PasteReply> reply;
    if (automation) {
        EXPECT_EQ(call.source, "selection");
        EXPECT_TRUE(call.text == u"big") << narrow(call.text);
        ASSERT_FALSE(call.token.empty());
        machine.paste({ u"large", call.token }, [&](PasteReply r) { reply = r; });
        ASSERT_TRUE(loop.runUntil([&] { return reply.has_value(); }, 10s));
        EXPECT_EQ(*reply, PasteReply::Pasted);
        EXPECT_TRUE(settle(loop, [&] { return editor.text() == u"hello large world"; })) << narrow(editor.text());
    } else {
        // Without the client the capture is the clipboard's text, which is never pasted back.
        EXPECT_EQ(call.source, "clipboard");
        EXPECT_TRUE(call.text == u"from the clipboard") << narrow(call.text);
        EXPECT_TRUE(call.token.empty());
        machine.paste({ u"large", call.token }, [&](PasteReply r) { reply = r; });
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(*reply, PasteReply::CopiedOnly);
        EXPECT_TRUE(desktop.clipboardText() == std::optional<std::u16string>(u"large"));
        EXPECT_TRUE(editor.text() == u"hello big world");
    }
    EXPECT_EQ(shown, 0);
}
