#pragma once

#include "capture_worker.h"
#include "desktop_access.h"
#include "host_timings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velkarion::host {

// The `capture` call for the application: the program, its window's title and what was read.
struct CaptureCall
{
    std::u16string appId;
    std::u16string appName;
    std::u16string title;
    std::u16string text;
    std::string source;
    std::string token;
    bool truncated = false;
};

// A `paste` call's argument; `token` is absent when the call's token is not a string.
struct PasteCall
{
    std::u16string text;
    std::optional<std::string> token;
};

// The outcomes of `paste`: two successes and two errors.
enum class PasteReply { Pasted, CopiedOnly, Busy, ClipboardBusy };

// The polling timers; their values are the timer ids on the host window.
enum class PollTimer : unsigned { Paste = 7102, Capture = 7104 };

// Capture from and paste into the foreground application, on the host's UI thread. The worker
// does the reading and the keystrokes; this side starts requests, polls for their results and
// talks to the application.
//
//   capture: idle --shortcut--> pending (poll) --result or deadline--> idle
//            (exactly one `capture` or `error`, or nothing for an excluded program)
//   paste:   idle --paste--> waiting for the window (poll) --in front, no modifier--> requested
//            --result or deadline--> idle (exactly one reply: `pasted` or `copied-only`)
//
// Every start of either takes a new sequence number; results of older ones are dropped. The token
// of the last capture works for one paste.
class CapturePaste final
{
public:
    struct WindowHooks
    {
        // True for every top-level window of the host's own process (main window, dialogs,
        // documents): a shortcut pressed there never captures from the host itself.
        std::function<bool(WindowId)> isOwnWindow;
        std::function<void()> hide;
        // Restores or shows the host window and brings it to the front.
        std::function<void()> bringForward;
        // Starts (true) or stops (false) a timer that calls `poll(timer)` every `HostTimings::poll`.
        std::function<void(PollTimer, bool)> setTimer;
    };

    CapturePaste(DesktopAccess &desktop, std::unique_ptr<CaptureWorker> worker, WindowHooks hooks,
                 HostTimings timings);
    ~CapturePaste();
    CapturePaste(const CapturePaste &) = delete;
    CapturePaste &operator=(const CapturePaste &) = delete;

    // The `excluded_apps` of `initialize`, matched by isExcludedProgram.
    void setExcludedApps(const std::vector<std::u16string> &apps);
    void startCapture();
    void paste(const PasteCall &call, std::function<void(PasteReply)> reply);
    // One tick of a running timer.
    void poll(PollTimer timer);

    bool capturePending() const { return m_capturePending; }
    bool pastePending() const { return bool(m_pendingReply); }

    // The two calls to the application.
    std::function<void(const CaptureCall &)> captured;
    std::function<void(const std::string &message)> failed;

private:
    using Clock = CaptureWorker::Clock;
    void pollCapture();
    void pollPaste();
    void setTimer(PollTimer timer, bool run);

    DesktopAccess &m_desktop;
    std::unique_ptr<CaptureWorker> m_worker;
    WindowHooks m_hooks;
    HostTimings m_timings;
    std::vector<std::u16string> m_excluded;

    WindowId m_source = 0;
    bool m_capturePending = false;
    bool m_pasteRequested = false;
    std::uint64_t m_sequence = 0;
    Clock::time_point m_captureDeadline;
    Clock::time_point m_pasteDeadline;
    std::uint64_t m_clipboardStamp = 0;
    CaptureCall m_payload;
    std::string m_token;
    std::function<void(PasteReply)> m_pendingReply;
    bool m_captureTimer = false;
    bool m_pasteTimer = false;
};

inline constexpr char kCaptureFailed[] = "Could not safely capture the source app";
inline constexpr char kPasteBusy[] = "A capture or paste is already pending";
inline constexpr char kClipboardBusy[] = "Clipboard is busy; try again";

} // namespace velkarion::host
