// Builds for Linux (the toolkit's event loop) and for Windows (the message loop under Wine).
#include "common/capture_paste.h"
#include "poll_loop.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace velkarion::host;
using namespace std::chrono_literals;
using velkarion::test::PollLoop;

namespace {

constexpr WindowId kHost = 1;
constexpr WindowId kEditor = 2;
constexpr WindowId kOther = 3;
// A second window of the host's process, such as its settings dialog.
constexpr WindowId kHostDialog = 4;

// A desktop with a few windows and one focused field, shared by the UI thread's and the
// worker's view of it.
struct World
{
    std::mutex mutex;
    WindowId foreground = kEditor;
    std::set<WindowId> windows { kHost, kEditor, kOther, kHostDialog };
    std::map<WindowId, ProgramIdentity> programs {
        { kEditor, { u"C:\\Program Files\\Editor\\Editor.exe", {}, {}, 7 } },
        { kOther, { u"/opt/other", {}, {}, 8 } },
    };
    bool automation = true;
    std::optional<FocusedField> field;
    bool modifier = false;
    std::uint64_t stamp = 1;
    std::u16string clipboard = u"on the clipboard";
    bool clipboardWritable = true;
    bool hang = false; // the accessibility layer never answers
    // The next asks for the focused field find it without its selection, as an application just
    // brought back may show it for a moment.
    int unsettledAsks = 0;
    // The desktop's own selection as the target's program hands it over, and what the worker
    // learns about the target window's keyboard focus.
    std::optional<OwnSelection> primary;
    bool leftAlone = true;
    bool keyboardFocus = true;
    std::vector<WindowId> watched;
    std::vector<char> chords;
    int shown = 0;
    int hidden = 0;

    template<typename F>
    auto with(F f)
    {
        std::lock_guard lock(mutex);
        return f();
    }
};

class UiSide final : public DesktopAccess
{
public:
    explicit UiSide(World &w)
        : world(w)
    {
    }
    WindowId foregroundWindow() override { return world.with([&] { return world.foreground; }); }
    bool windowExists(WindowId id) override { return world.with([&] { return world.windows.count(id) > 0; }); }
    ProgramIdentity programIdentity(WindowId id) override
    {
        return world.with([&] { return world.programs.count(id) ? world.programs.at(id) : ProgramIdentity(); });
    }
    std::u16string windowTitle(WindowId) override { return u"Draft - Editor"; }
    bool modifierHeld() override { return world.with([&] { return world.modifier; }); }
    void activate(WindowId id) override
    {
        world.with([&] {
            if (world.windows.count(id))
                world.foreground = id;
        });
    }
    bool writeClipboard(const std::u16string &text) override
    {
        return world.with([&] {
            if (!world.clipboardWritable)
                return false;
            world.clipboard = text;
            ++world.stamp;
            return true;
        });
    }
    std::optional<std::u16string> clipboardText() override { return world.with([&] { return world.clipboard; }); }
    std::uint64_t clipboardStamp() override { return world.with([&] { return world.stamp; }); }
    World &world;
};

class WorkerSide final : public TargetAccess
{
public:
    explicit WorkerSide(World &w)
        : world(w)
    {
    }
    bool automationAvailable() override { return world.with([&] { return world.automation; }); }
    WindowId foregroundWindow() override { return world.with([&] { return world.foreground; }); }
    bool windowExists(WindowId id) override { return world.with([&] { return world.windows.count(id) > 0; }); }
    bool modifierHeld() override { return world.with([&] { return world.modifier; }); }
    std::uint64_t clipboardStamp() override { return world.with([&] { return world.stamp; }); }
    std::optional<FocusedField> focusedField(const WorkLimits &) override
    {
        for (;;) {
            const bool hang = world.with([&] { return world.hang; });
            if (!hang)
                break;
            std::this_thread::sleep_for(1ms); // the worker is meant to be stuck here
        }
        return world.with([&] {
            std::optional<FocusedField> field = world.field;
            if (field && world.unsettledAsks > 0) {
                --world.unsettledAsks;
                field->selectionCount = 0;
                field->selectionText.clear();
            }
            return field;
        });
    }
    bool sendChord(char key) override
    {
        world.with([&] { world.chords.push_back(key); });
        return true;
    }
    std::optional<OwnSelection> ownSelection(WindowId window, const WorkLimits &) override
    {
        return world.with([&] { return window == kEditor ? world.primary : std::nullopt; });
    }
    void watchWindow(WindowId window) override
    {
        world.with([&] { world.watched.push_back(window); });
    }
    bool leftAloneSinceWatch(WindowId window) override
    {
        return world.with([&] {
            return !world.watched.empty() && world.watched.back() == window && world.leftAlone;
        });
    }
    bool keyboardFocusIn(WindowId window) override
    {
        return world.with([&] { return world.keyboardFocus && world.foreground == window; });
    }
    World &world;
};

OwnSelection primarySelection(const std::u16string &text, std::optional<std::uint32_t> since = 5000)
{
    OwnSelection selection;
    selection.owner = 0x400004;
    selection.since = since;
    selection.text = text;
    return selection;
}

FocusedField lineEdit(const std::u16string &value, int start = 0, int end = 0)
{
    FocusedField field;
    field.identity = u"42.7.1";
    field.password = false;
    field.value = value;
    field.selectionCount = start == end ? 0 : 1;
    field.selectionText = value.substr(start, end - start);
    field.selectionStart = start;
    field.selectionEnd = end;
    return field;
}

FocusedField tabElement()
{
    FocusedField field;
    field.identity = u"42.7.9";
    field.password = false;
    return field;
}

struct Call
{
    std::string method; // "capture" or "error"; empty when none came
    CaptureCall capture;
    std::string message;
};

class CapturePasteTest : public ::testing::Test
{
protected:
    // Long enough that only the cases meant to run out of time ever do.
    void SetUp() override { make({ .captureDeadline = 10s, .pasteDeadline = 10s }); }
    void TearDown() override
    {
        world.with([&] { world.hang = false; });
        machine.reset();
    }

    void make(HostTimings timings)
    {
        timings.poll = 2ms;
        world.with([&] { world.hang = false; });
        machine.reset();
        ui = std::make_unique<UiSide>(world);
        auto worker = std::make_unique<CaptureWorker>(
            [this] { return std::make_unique<WorkerSide>(world); }, timings);
        CapturePaste::WindowHooks hooks {
            [](WindowId window) { return window == kHost || window == kHostDialog; },
            [this] { world.with([&] { ++world.hidden; world.foreground = 0; }); },
            [this] { world.with([&] { ++world.shown; world.foreground = kHost; }); },
            [this, interval = timings.poll](PollTimer timer, bool run) { loop.setTimer(timer, run, interval); },
        };
        machine = std::make_unique<CapturePaste>(*ui, std::move(worker), hooks, timings);
        loop.setMachine(machine.get());
        machine->captured = [this](const CaptureCall &c) { calls.push_back({ "capture", c, {} }); };
        machine->failed = [this](const std::string &m) { calls.push_back({ "error", {}, m }); };
        machine->setExcludedApps({ u"KeePassXC", u"editor.EXE" });
    }

    // The call the application gets for one press of the shortcut.
    Call capture()
    {
        calls.clear();
        machine->startCapture();
        loop.runUntil([&] { return !calls.empty(); }, 10s);
        return calls.empty() ? Call {} : calls.front();
    }

    // Starts a paste; `during` runs right after the call, before the loop turns.
    std::optional<PasteReply> paste(const std::u16string &text, std::optional<std::string> token,
                                    const std::function<void()> &during = {})
    {
        std::optional<PasteReply> got;
        machine->paste({ text, std::move(token) }, [&](PasteReply reply) { got = reply; });
        if (during)
            during();
        loop.runUntil([&] { return got.has_value(); }, 10s);
        return got;
    }

    World world;
    PollLoop loop;
    std::vector<Call> calls;
    std::unique_ptr<UiSide> ui;
    std::unique_ptr<CapturePaste> machine;
};

} // namespace

TEST_F(CapturePasteTest, CaptureTakesTheSelectionElseTheFieldElseTheClipboard)
{
    machine->setExcludedApps({});
    struct Case
    {
        std::optional<FocusedField> field;
        bool automation;
        std::u16string text;
        const char *source;
        bool token;
        bool truncated;
    };
    const std::u16string pair = u"😀";
    const std::u16string longText(3001, u'x');
    const std::u16string cutPair = std::u16string(2999, u'x') + pair + u'y';
    const Case cases[] = {
        { lineEdit(u"hello big world", 6, 9), true, u"big", "selection", true, false },
        { lineEdit(u"hello big world"), true, u"hello big world", "field", true, false },
        // Too long to replace safely: cut, flagged, and never pasted back.
        { lineEdit(longText), true, longText.substr(0, 3000), "field", false, true },
        // Unit 3000 would be the first half of a pair: it goes too.
        { lineEdit(cutPair), true, cutPair.substr(0, 2999), "field", false, true },
        // A long selection is taken whole.
        { lineEdit(u"ab" + longText, 2, 3003), true, longText, "selection", true, false },
        { lineEdit(u""), true, u"on the clipboard", "clipboard", false, false },
        { std::nullopt, true, u"on the clipboard", "clipboard", false, false },
        { lineEdit(u"unread"), false, u"on the clipboard", "clipboard", false, false },
    };
    int row = 0;
    for (const Case &c : cases) {
        world.with([&] {
            world.field = c.field;
            world.automation = c.automation;
        });
        const Call call = capture();
        ASSERT_EQ(call.method, "capture") << "row " << row;
        EXPECT_TRUE(call.capture.text == c.text) << "row " << row << ": " << call.capture.text.size() << " units";
        EXPECT_EQ(call.capture.source, c.source) << "row " << row;
        EXPECT_EQ(!call.capture.token.empty(), c.token) << "row " << row;
        EXPECT_EQ(call.capture.truncated, c.truncated) << "row " << row;
        EXPECT_TRUE(call.capture.appId == u"Editor.exe") << "row " << row;
        EXPECT_TRUE(call.capture.title == u"Draft - Editor") << "row " << row;
        ++row;
    }
}

TEST_F(CapturePasteTest, ExcludedProgramsInAnyCaseAreLeftAlone)
{
    world.field = lineEdit(u"secret");
    machine->startCapture(); // "Editor.exe" is excluded as "editor.EXE"
    EXPECT_FALSE(machine->capturePending());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(world.shown, 0);
}

TEST_F(CapturePasteTest, PasswordsFocusLossAndASilentWorkerEndInTheError)
{
    machine->setExcludedApps({});
    FocusedField password = lineEdit(u"hunter2");
    password.password = true;
    FocusedField unknown = lineEdit(u"x");
    unknown.password.reset();
    for (const FocusedField &field : { password, unknown }) {
        world.field = field;
        const Call call = capture();
        EXPECT_EQ(call.method, "error");
        EXPECT_EQ(call.message, kCaptureFailed);
        EXPECT_TRUE(call.capture.text.empty());
    }

    // The host's own window in front: the previous source is asked and is not in front.
    world.field = lineEdit(u"x");
    world.foreground = kHost;
    EXPECT_EQ(capture().method, "error");

    make({ .captureDeadline = 100ms });
    machine->setExcludedApps({});
    world.foreground = kEditor;
    world.with([&] { world.hang = true; });
    EXPECT_EQ(capture().method, "error");
    world.with([&] { world.hang = false; });
}

TEST_F(CapturePasteTest, NoWindowInFrontBringsTheHostForward)
{
    // Any window of the host, and no earlier capture.
    for (const WindowId own : { kHost, kHostDialog }) {
        world.with([&] { world.shown = 0; world.foreground = own; });
        machine->startCapture();
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(machine->capturePending());
        EXPECT_EQ(world.shown, 1);
    }
}

TEST_F(CapturePasteTest, AHostDialogInFrontIsNeverCapturedFrom)
{
    machine->setExcludedApps({});
    world.programs[kHostDialog] = { u"/usr/bin/velkarion", { u"velkarion", u"Velkarion" }, {}, 99 };
    world.field = lineEdit(u"typed into the host's own settings");
    ASSERT_EQ(capture().method, "capture"); // from the editor, the source from now on
    // The dialog is in front: the earlier source is asked for and, not being in front, fails.
    world.foreground = kHostDialog;
    const Call call = capture();
    EXPECT_EQ(call.method, "error");
    EXPECT_TRUE(call.capture.text.empty());
}

TEST_F(CapturePasteTest, ExcludedByProgramWindowClassOrFlatpakId)
{
    // As a shared list holds them: Windows names, a class and a Flatpak id.
    machine->setExcludedApps({ u"KeePassXC.exe", u"keepass2", u"com.bitwarden.desktop" });
    world.field = lineEdit(u"secret");
    const ProgramIdentity excluded[] = {
        { u"/usr/bin/keepassxc (deleted)", { u"keepassxc", u"KeePassXC" }, {}, 7 },
        { u"/usr/bin/mono-sgen", { u"keepass2", u"KeePass2" }, {}, 7 },
        { u"/app/bitwarden/bitwarden", { u"bitwarden", u"Bitwarden" }, u"com.bitwarden.desktop", 7 },
    };
    for (const ProgramIdentity &program : excluded) {
        world.with([&] { world.programs[kEditor] = program; });
        machine->startCapture();
        EXPECT_FALSE(machine->capturePending());
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(world.shown, 0);
    }

    // A program replaced on disk is named without the mark; with no readable program file the
    // window's class names it.
    world.with([&] { world.programs[kEditor] = { u"/usr/bin/mousepad (deleted)", { u"mousepad", u"Mousepad" }, {}, 7 }; });
    Call call = capture();
    ASSERT_EQ(call.method, "capture");
    EXPECT_TRUE(call.capture.appId == u"mousepad");
    EXPECT_TRUE(call.capture.appName == u"mousepad");
    world.with([&] { world.programs[kEditor] = { {}, { u"mousepad", u"Mousepad" }, {}, 0 }; });
    call = capture();
    ASSERT_EQ(call.method, "capture");
    EXPECT_TRUE(call.capture.appId.empty());
    EXPECT_TRUE(call.capture.appName == u"Mousepad");
}

TEST_F(CapturePasteTest, AVerifiedFieldGetsThePasteOnceAndOnlyWithTheRightToken)
{
    machine->setExcludedApps({});
    world.field = lineEdit(u"hello big world", 6, 9);
    const std::string token = capture().capture.token;
    ASSERT_FALSE(token.empty());

    world.foreground = kHost; // the user is in Velkarion when pressing Replace
    EXPECT_EQ(paste(u"large", "wrong"), PasteReply::CopiedOnly);
    EXPECT_EQ(paste(u"large", std::nullopt), PasteReply::CopiedOnly);
    EXPECT_TRUE(world.clipboard == u"large");
    EXPECT_TRUE(world.chords.empty());

    EXPECT_EQ(paste(u"large", token), PasteReply::Pasted);
    EXPECT_EQ(world.chords, std::vector<char> { 'V' });
    EXPECT_EQ(world.hidden, 1);
    EXPECT_EQ(world.shown, 0);

    // The same token a second time.
    world.chords.clear();
    EXPECT_EQ(paste(u"again", token), PasteReply::CopiedOnly);
    EXPECT_TRUE(world.chords.empty());
    EXPECT_TRUE(world.clipboard == u"again");

    // A whole field is selected first.
    world.field = lineEdit(u"hello");
    const std::string fieldToken = capture().capture.token;
    EXPECT_EQ(paste(u"Hello.", fieldToken), PasteReply::Pasted);
    EXPECT_EQ(world.chords, (std::vector<char> { 'A', 'V' }));
}

TEST_F(CapturePasteTest, AHeldModifierDelaysThePasteUntilReleased)
{
    machine->setExcludedApps({});
    world.field = lineEdit(u"hello big world", 6, 9);
    const std::string token = capture().capture.token;
    world.with([&] { world.foreground = kHost; world.modifier = true; }); // Shift still down
    std::optional<PasteReply> got;
    machine->paste({ u"large", token }, [&](PasteReply reply) { got = reply; });
    // The window comes forward, yet nothing is typed while the key is down.
    ASSERT_TRUE(loop.runUntil([&] { return world.with([&] { return world.foreground == kEditor; }); }, 5s));
    loop.runUntil([&] { return got.has_value(); }, 50ms);
    EXPECT_FALSE(got);
    EXPECT_TRUE(world.with([&] { return world.chords.empty(); }));
    world.with([&] { world.modifier = false; });
    ASSERT_TRUE(loop.runUntil([&] { return got.has_value(); }, 10s));
    EXPECT_EQ(got, PasteReply::Pasted);
}

TEST_F(CapturePasteTest, AnyDoubtAboutTheTargetEndsAsACopy)
{
    make({ .pasteDeadline = 150ms, .pasteCheck = 150ms });
    machine->setExcludedApps({});
    struct Case
    {
        const char *what;
        std::function<void(World &)> change;
        // Changed after the host wrote the clipboard and called the window forward.
        bool later = false;
        std::function<void(World &)> before = [](World &) {};
    };
    const Case cases[] = {
        { "field edited", [](World &w) { w.field->value = u"hello big world!"; } },
        { "selection moved", [](World &w) { w.field->selectionStart = 0; w.field->selectionEnd = 3;
                                            w.field->selectionText = u"hel"; } },
        // The layer gave the selected text but not where it lies: nothing to recognise it by.
        { "selection position unknown", [](World &) {}, false, [](World &w) {
              w.field->selectionStart = -1; w.field->selectionEnd = -1; } },
        { "other element", [](World &w) { w.field->identity = u"42.7.2"; } },
        { "focus moved away", [](World &w) { w.field.reset(); } },
        { "became a password", [](World &w) { w.field->password = true; } },
        { "modifier held", [](World &w) { w.modifier = true; } },
        { "clipboard taken", [](World &w) { w.stamp += 100; }, true },
        { "window gone", [](World &w) { w.windows.erase(kEditor); } },
        { "window stays behind", [](World &w) { w.foreground = kOther; }, true },
    };
    for (const Case &c : cases) {
        world.with([&] {
            world.windows = { kHost, kEditor, kOther };
            world.foreground = kEditor;
            world.modifier = false;
            world.field = lineEdit(u"hello big world", 6, 9);
            c.before(world);
        });
        const std::string token = capture().capture.token;
        ASSERT_FALSE(token.empty()) << c.what;
        world.with([&] { world.foreground = kHost; world.shown = 0; });
        if (!c.later)
            world.with([&] { c.change(world); });
        const auto got = paste(u"large", token, [&] {
            if (c.later)
                world.with([&] { c.change(world); });
        });
        EXPECT_EQ(got, PasteReply::CopiedOnly) << c.what;
        EXPECT_TRUE(world.chords.empty()) << c.what;
        EXPECT_TRUE(world.clipboard == u"large") << c.what;
        // A window that is gone is not waited for: the host window never left.
        const bool gone = std::string(c.what) == "window gone";
        EXPECT_EQ(world.shown, gone ? 0 : 1) << c.what;
    }
}

TEST_F(CapturePasteTest, BusyWhileCapturingAndAClipboardThatCannotBeWritten)
{
    make({ .captureDeadline = 5s });
    machine->setExcludedApps({});
    world.field = lineEdit(u"x");
    world.with([&] { world.hang = true; });
    machine->startCapture();
    ASSERT_TRUE(machine->capturePending());
    EXPECT_EQ(paste(u"t", "1"), PasteReply::Busy);
    EXPECT_TRUE(world.clipboard == u"on the clipboard"); // a refused paste writes nothing
    world.with([&] { world.hang = false; });
    ASSERT_TRUE(loop.runUntil([&] { return !calls.empty(); }, 10s));
    ASSERT_EQ(calls.front().method, "capture");

    // A paste waiting for its window is busy for another paste and blocks a capture.
    make({ .pasteDeadline = 5s });
    machine->setExcludedApps({});
    world.field = lineEdit(u"hello");
    const std::string token = capture().capture.token;
    world.with([&] { world.foreground = kHost; world.modifier = true; });
    std::optional<PasteReply> first;
    machine->paste({ u"one", token }, [&](PasteReply reply) { first = reply; });
    EXPECT_EQ(paste(u"two", token), PasteReply::Busy);
    calls.clear();
    machine->startCapture();
    EXPECT_FALSE(machine->capturePending());
    world.with([&] { world.modifier = false; });
    ASSERT_TRUE(loop.runUntil([&] { return first.has_value(); }, 10s));
    EXPECT_EQ(first, PasteReply::Pasted);

    world.clipboardWritable = false;
    EXPECT_EQ(paste(u"t", "1"), PasteReply::ClipboardBusy);
}

TEST_F(CapturePasteTest, WithoutAFocusedElementTheTargetsOwnSelectionComesBeforeTheClipboard)
{
    machine->setExcludedApps({});
    struct Case
    {
        const char *what;
        bool automation;
        std::optional<FocusedField> field;
        std::optional<OwnSelection> primary;
        std::u16string text;
        const char *source;
        bool token;
        bool truncated;
    };
    OwnSelection huge = primarySelection(std::u16string(5000, u'x'));
    huge.cut = true;
    const Case cases[] = {
        { "no accessibility", false, std::nullopt, primarySelection(u"big"), u"big", "selection",
            true, false },
        { "no focused element", true, std::nullopt, primarySelection(u"big"), u"big", "selection",
            true, false },
        // The focused element shows no selection, so the selected text is elsewhere: copy only.
        { "focused element without a selection", true, lineEdit(u""), primarySelection(u"big"),
            u"big", "selection", false, false },
        // A tab or a frame reported focused beside the field says nothing about the selection.
        { "focused element without text", true, tabElement(), primarySelection(u"big"), u"big",
            "selection", true, false },
        // The accessibility layer's selection wins.
        { "accessible selection", true, lineEdit(u"hello big world", 0, 5),
            primarySelection(u"big"), u"hello", "selection", true, false },
        { "owner would not say since when", false, std::nullopt,
            primarySelection(u"big", std::nullopt), u"big", "selection", false, false },
        { "too large to take whole", false, std::nullopt, huge, std::u16string(3000, u'x'),
            "selection", false, true },
        { "nothing selected in the target's program", false, std::nullopt, std::nullopt,
            u"on the clipboard", "clipboard", false, false },
        { "an empty selection", false, std::nullopt, primarySelection(u""), u"on the clipboard",
            "clipboard", false, false },
    };
    for (const Case &c : cases) {
        world.with([&] {
            world.automation = c.automation;
            world.field = c.field;
            world.primary = c.primary;
            world.watched.clear();
        });
        const Call call = capture();
        ASSERT_EQ(call.method, "capture") << c.what;
        EXPECT_TRUE(call.capture.text == c.text)
            << c.what << ": " << call.capture.text.size() << " units";
        EXPECT_EQ(call.capture.source, c.source) << c.what;
        EXPECT_EQ(!call.capture.token.empty(), c.token) << c.what;
        EXPECT_EQ(call.capture.truncated, c.truncated) << c.what;
        // Only a capture that can be pasted back needs the window followed.
        const bool fromPrimary = c.token && (!c.field || !c.field->value);
        EXPECT_EQ(world.with([&] { return world.watched; }),
            fromPrimary ? std::vector<WindowId> { kEditor } : std::vector<WindowId> {})
            << c.what;
    }
}

TEST_F(CapturePasteTest, APasteIntoTheTargetsOwnSelectionNeedsTheWindowLeftAloneAndTheSameSelection)
{
    make({ .pasteDeadline = 150ms, .pasteCheck = 150ms });
    machine->setExcludedApps({});
    struct Case
    {
        const char *what;
        std::function<void(World &)> change; // between the capture and the paste
        bool pasted = false;
    };
    const Case cases[] = {
        { "nothing changed", [](World &) {}, true },
        { "the user went back to the window", [](World &w) { w.leftAlone = false; } },
        { "the keyboard focus is in another window", [](World &w) { w.keyboardFocus = false; } },
        { "deselected: the owner let go", [](World &w) { w.primary.reset(); } },
        { "another owner window", [](World &w) { w.primary->owner += 1; } },
        { "selected again", [](World &w) { w.primary->since = 6000; } },
        { "the owner no longer says since when", [](World &w) { w.primary->since.reset(); } },
        { "other text", [](World &w) { w.primary->text = u"bug"; } },
        { "now too large", [](World &w) { w.primary->cut = true; } },
    };
    for (const Case &c : cases) {
        world.with([&] {
            world.automation = false;
            world.foreground = kEditor;
            world.primary = primarySelection(u"big");
            world.leftAlone = true;
            world.keyboardFocus = true;
            world.chords.clear();
        });
        const std::string token = capture().capture.token;
        ASSERT_FALSE(token.empty()) << c.what;
        world.with([&] {
            world.foreground = kHost;
            c.change(world);
        });
        EXPECT_EQ(paste(u"large", token), c.pasted ? PasteReply::Pasted : PasteReply::CopiedOnly)
            << c.what;
        EXPECT_EQ(world.chords, c.pasted ? std::vector<char> { 'V' } : std::vector<char> {})
            << c.what;
    }
}

TEST_F(CapturePasteTest, NoKeysWhileTheKeyboardFocusIsOutsideAVerifiedField)
{
    make({ .pasteDeadline = 150ms, .pasteCheck = 150ms });
    machine->setExcludedApps({});
    world.field = lineEdit(u"hello big world", 6, 9);
    const std::string token = capture().capture.token;
    world.with([&] {
        world.foreground = kHost;
        world.keyboardFocus = false;
    });
    EXPECT_EQ(paste(u"large", token), PasteReply::CopiedOnly);
    EXPECT_TRUE(world.chords.empty());
}

TEST_F(CapturePasteTest, AFieldThatShowsItsSelectionAMomentLateStillGetsThePaste)
{
    make({ .pasteDeadline = 300ms, .pasteCheck = 300ms, .pasteRecheck = 5ms });
    machine->setExcludedApps({});
    world.field = lineEdit(u"hello big world", 6, 9);
    const std::string token = capture().capture.token;
    ASSERT_FALSE(token.empty());
    world.with([&] { world.unsettledAsks = 3; });
    EXPECT_EQ(paste(u"large", token), PasteReply::Pasted);
    EXPECT_EQ(world.with([&] { return world.chords; }), std::vector<char> { 'V' });

    // One that never shows it again gets no keys once the paste's time is up.
    world.with([&] { world.chords.clear(); });
    const std::string again = capture().capture.token;
    world.with([&] { world.unsettledAsks = 1 << 30; });
    EXPECT_EQ(paste(u"large", again), PasteReply::CopiedOnly);
    EXPECT_TRUE(world.with([&] { return world.chords.empty(); }));
}
