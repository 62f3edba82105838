#pragma once

#include "excluded_programs.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velkarion::host {

// A top-level window of the desktop; 0 is none.
using WindowId = std::uint64_t;

// The focused element of the foreground application as the accessibility layer shows it.
struct FocusedField
{
    // Names the element so that two reads can tell whether they found the same one.
    std::u16string identity;
    // Absent when the layer could not say.
    std::optional<bool> password;
    // The whole text, present only for an editable field whose text could be read.
    std::optional<std::u16string> value;
    // Ranges selected; the text and offsets (UTF-16 units) are those of the first one. An offset
    // of -1 means the layer gave the text but not where it lies, so the selection cannot be
    // recognised again.
    int selectionCount = 0;
    std::u16string selectionText;
    int selectionStart = 0;
    int selectionEnd = 0;
};

// The desktop's own selection (the X11 PRIMARY selection) as its owner handed it over, taken only
// from the program that shows the target window.
struct OwnSelection
{
    // The window that owns the selection.
    std::uint64_t owner = 0;
    // When the owner took the selection, in the server's milliseconds; absent when it would not
    // say.
    std::optional<std::uint32_t> since;
    std::u16string text;
    // The text is only the beginning of a selection too large to take whole.
    bool cut = false;
};

// How long one read of the focused element may go on: until the request's deadline, or until the
// worker is told to stop. A slow search checks them between the steps it takes.
struct WorkLimits
{
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool> *stop = nullptr;

    bool reached() const
    {
        return (stop && stop->load(std::memory_order_relaxed))
            || std::chrono::steady_clock::now() >= deadline;
    }
};

// What the host's UI thread asks of the desktop. Lives on the UI thread.
class DesktopAccess
{
public:
    virtual ~DesktopAccess() = default;
    virtual WindowId foregroundWindow() = 0;
    virtual bool windowExists(WindowId window) = 0;
    // The program that shows `window`, with whatever the desktop can say about it.
    virtual ProgramIdentity programIdentity(WindowId window) = 0;
    virtual std::u16string windowTitle(WindowId window) = 0;
    // True while Shift, Ctrl, Alt or either Windows/Super key is down.
    virtual bool modifierHeld() = 0;
    // Asks for `window` to come to the foreground.
    virtual void activate(WindowId window) = 0;
    // Puts `text` on the clipboard; false when the clipboard cannot be written.
    virtual bool writeClipboard(const std::u16string &text) = 0;
    virtual std::optional<std::u16string> clipboardText() = 0;
    // Changes whenever another program takes the clipboard.
    virtual std::uint64_t clipboardStamp() = 0;
};

// What the capture worker asks of the desktop. Made and used only on the worker thread, which
// keeps its own connections so the UI thread never waits on the accessibility layer.
class TargetAccess
{
public:
    virtual ~TargetAccess() = default;
    // False when there is no accessibility layer to ask: captures then fall back to the clipboard.
    virtual bool automationAvailable() = 0;
    virtual WindowId foregroundWindow() = 0;
    virtual bool windowExists(WindowId window) = 0;
    virtual bool modifierHeld() = 0;
    virtual std::uint64_t clipboardStamp() = 0;
    // The focused element of the foreground application, or nothing when none is found within
    // `limits`.
    virtual std::optional<FocusedField> focusedField(const WorkLimits &limits) = 0;
    // Presses and releases Ctrl with `key` ('A' or 'V'); true when every event was sent.
    virtual bool sendChord(char key) = 0;

    // The desktop's own selection when the program of `window` owns it and hands over text
    // within `limits`; nothing otherwise. A desktop without such a selection always gives nothing.
    virtual std::optional<OwnSelection> ownSelection(WindowId window, const WorkLimits &limits)
    {
        (void)window, (void)limits;
        return std::nullopt;
    }
    // Starts following whether the user turns back to `window` after a capture from it.
    virtual void watchWindow(WindowId window) { (void)window; }
    // True when, since watchWindow(window), `window` lost the keyboard focus and got it back at
    // most once (the paste's own activation), so nobody can have typed or clicked in it.
    virtual bool leftAloneSinceWatch(WindowId window)
    {
        (void)window;
        return false;
    }
    // True when the keyboard focus is in `window` (itself or a window inside it). Where keys
    // always go to the foreground window, that is the foreground check.
    virtual bool keyboardFocusIn(WindowId window) { return foregroundWindow() == window; }
    // An access that follows the desktop's events (focus changes) handles them while the worker
    // waits for work. `eventWaker` gives a function that any thread may call, also after the
    // access is gone, to end a `dispatchEvents` running or about to run; an access without
    // events gives none and the worker simply sleeps until a request comes.
    virtual std::function<void()> eventWaker() { return {}; }
    // Handles the events that came; blocks until at least one came or the waker was called.
    virtual void dispatchEvents() {}
};

} // namespace velkarion::host
