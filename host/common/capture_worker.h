#pragma once

#include "desktop_access.h"
#include "host_timings.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace velkarion::host {

// The longest text a capture hands over, in UTF-16 units.
inline constexpr std::size_t kCaptureLimit = 3000;

struct CutText
{
    std::u16string text;
    bool truncated = false;
};

// Cuts a captured text to `limit` units without leaving half a surrogate pair at the end.
CutText cutCapturedText(const std::u16string &text, std::size_t limit = kCaptureLimit);

struct CaptureResult
{
    std::uint64_t sequence = 0;
    std::u16string text;
    std::string source = "clipboard"; // "selection", "field" or "clipboard"
    std::string token; // empty unless the field can be verified again for a paste
    bool truncated = false;
    bool failed = false;
};

struct PasteResult
{
    std::uint64_t sequence = 0;
    bool pasted = false;
};

// Reads the focused field and pastes into it on a thread of its own, so a slow or hung
// application never freezes the host's window. The UI thread posts one request at a time and
// polls for the result; a result whose sequence is no longer current is dropped.
//
// The worker remembers what the last capture found (element, value, selection). A paste goes
// ahead only while all of it still holds, and only once per capture:
//
//   capture ok, verifiable --paste request--> same element, value, selection, window in front
//   holding the keyboard focus, no modifier, clipboard ours --> [Ctrl+A] Ctrl+V --> pasted
//
// When accessibility finds no focused element, the desktop's own selection of the target's
// program is read instead. Its owner may keep answering with the old text after a deselection, so
// a paste then also needs the window left alone since the capture and the same owner, owner's
// time and text.
//   any check fails --> nothing sent, not pasted.          Either way: no longer verifiable.
class CaptureWorker final
{
public:
    using Clock = std::chrono::steady_clock;
    // `makeAccess` runs on the worker thread. `timings` gives the capture's deadline and how
    // long stop() waits.
    explicit CaptureWorker(std::function<std::unique_ptr<TargetAccess>()> makeAccess,
                           HostTimings timings = {});
    ~CaptureWorker();
    CaptureWorker(const CaptureWorker &) = delete;
    CaptureWorker &operator=(const CaptureWorker &) = delete;

    // The worker gives up waiting on the target once `deadline` passes.
    void requestCapture(WindowId window, std::uint64_t sequence);
    void requestPaste(WindowId window, std::uint64_t sequence, Clock::time_point deadline,
                      std::uint64_t clipboardStamp);
    std::optional<CaptureResult> takeCaptureResult();
    std::optional<PasteResult> takePasteResult();
    // Forgets the current request and its results; hands back a paste result that arrived
    // meanwhile. Waits for keystrokes being sent, so it always sees their outcome.
    std::optional<PasteResult> cancel();
    // Ends the thread; called by the destructor too. Returns within `HostTimings::workerStop`:
    // a thread still inside a call to the desktop then finishes on its own, holding only the
    // shared state and its own access.
    void stop();

private:
    struct Shared;
    struct Target;
    static CaptureResult readTarget(TargetAccess &access, WindowId window, std::uint64_t sequence,
                                    const WorkLimits &limits, Target &target);
    static bool sameField(TargetAccess &access, const WorkLimits &limits, const Target &target);
    static bool sameSelection(TargetAccess &access, WindowId window, const WorkLimits &limits,
                              const Target &target);
    static void run(std::shared_ptr<Shared> shared,
                    std::function<std::unique_ptr<TargetAccess>()> makeAccess);

    std::shared_ptr<Shared> m_shared;
    HostTimings m_timings;
    std::thread m_thread;
};

} // namespace velkarion::host
