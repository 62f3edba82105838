#include "capture_worker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace velkarion::host {

CutText cutCapturedText(const std::u16string &text, std::size_t limit)
{
    if (text.size() <= limit)
        return { text, false };
    std::u16string cut = text.substr(0, limit);
    if (!cut.empty() && cut.back() >= 0xd800 && cut.back() <= 0xdbff)
        cut.pop_back();
    return { cut, true };
}

struct CaptureWorker::Shared
{
    struct Request
    {
        bool paste = false;
        WindowId window = 0;
        std::uint64_t sequence = 0;
        Clock::time_point deadline;
        std::uint64_t clipboardStamp = 0;
    };

    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    // `stop` for the reads outside the lock, which look at it between their steps.
    std::atomic<bool> stopping = false;
    // Ends the access's event dispatch; empty for an access without events.
    std::function<void()> wakeAccess;
    // Set by the thread as its very last step.
    bool ended = false;
    std::condition_variable endedChanged;
    std::uint64_t current = 0;
    Request request;
    bool requestPending = false;
    std::optional<CaptureResult> capture;
    std::optional<PasteResult> paste;
    // Set before the thread starts.
    std::chrono::milliseconds recheck { 20 };
};

// What the last capture found; the worker thread's own.
struct CaptureWorker::Target
{
    WindowId window = 0;
    std::optional<FocusedField> field;
    // Set when the text came from the desktop's own selection.
    std::optional<OwnSelection> selected;
    std::u16string value;
    std::u16string selection;
    bool valueCaptured = false;
    bool wholeField = false;
    bool verifiable = false;
};

CaptureWorker::CaptureWorker(std::function<std::unique_ptr<TargetAccess>()> makeAccess,
                             HostTimings timings)
    : m_shared([&] {
        auto shared = std::make_shared<Shared>();
        shared->recheck = timings.pasteRecheck;
        return shared;
    }())
    , m_timings(timings)
    , m_thread(&CaptureWorker::run, m_shared, std::move(makeAccess))
{
}

CaptureWorker::~CaptureWorker()
{
    stop();
}

void CaptureWorker::requestCapture(WindowId window, std::uint64_t sequence)
{
    std::function<void()> wakeAccess;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->current = sequence;
        const Clock::time_point deadline = Clock::now() + m_timings.captureDeadline - m_timings.searchMargin;
        m_shared->request = { false, window, sequence, deadline, 0 };
        m_shared->requestPending = true;
        m_shared->capture.reset();
        wakeAccess = m_shared->wakeAccess;
    }
    m_shared->wake.notify_all();
    if (wakeAccess)
        wakeAccess();
}

void CaptureWorker::requestPaste(WindowId window, std::uint64_t sequence, Clock::time_point deadline,
                                 std::uint64_t clipboardStamp)
{
    std::function<void()> wakeAccess;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->current = sequence;
        m_shared->request = { true, window, sequence, deadline, clipboardStamp };
        m_shared->requestPending = true;
        m_shared->paste.reset();
        wakeAccess = m_shared->wakeAccess;
    }
    m_shared->wake.notify_all();
    if (wakeAccess)
        wakeAccess();
}

std::optional<CaptureResult> CaptureWorker::takeCaptureResult()
{
    std::lock_guard lock(m_shared->mutex);
    return std::exchange(m_shared->capture, std::nullopt);
}

std::optional<PasteResult> CaptureWorker::takePasteResult()
{
    std::lock_guard lock(m_shared->mutex);
    return std::exchange(m_shared->paste, std::nullopt);
}

std::optional<PasteResult> CaptureWorker::cancel()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->current = 0;
    m_shared->requestPending = false;
    m_shared->capture.reset();
    return std::exchange(m_shared->paste, std::nullopt);
}

void CaptureWorker::stop()
{
    std::function<void()> wakeAccess;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
        m_shared->stopping = true;
        wakeAccess = m_shared->wakeAccess;
    }
    m_shared->wake.notify_all();
    if (wakeAccess)
        wakeAccess();
    if (!m_thread.joinable())
        return;
    std::unique_lock lock(m_shared->mutex);
    const bool ended = m_shared->endedChanged.wait_for(lock, m_timings.workerStop,
                                                       [&] { return m_shared->ended; });
    lock.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
}

void CaptureWorker::run(std::shared_ptr<Shared> shared,
                        std::function<std::unique_ptr<TargetAccess>()> makeAccess)
{
    std::unique_ptr<TargetAccess> access = makeAccess();
    const std::function<void()> wakeAccess = access->eventWaker();
    {
        std::lock_guard lock(shared->mutex);
        shared->wakeAccess = wakeAccess;
    }
    Target target;
    for (;;) {
        Shared::Request request;
        {
            std::unique_lock lock(shared->mutex);
            if (!wakeAccess)
                shared->wake.wait(lock, [&] { return shared->stop || shared->requestPending; });
            if (shared->stop)
                break;
            if (!shared->requestPending) {
                // Requests and the stop call the waker after setting their flag, so one that
                // comes between here and the dispatch still ends it.
                lock.unlock();
                access->dispatchEvents();
                continue;
            }
            request = shared->request;
            shared->requestPending = false;
        }
        const WorkLimits limits { request.deadline, &shared->stopping };
        if (!request.paste) {
            CaptureResult result = readTarget(*access, request.window, request.sequence, limits, target);
            std::lock_guard lock(shared->mutex);
            if (!shared->stop && request.sequence == shared->current)
                shared->capture = std::move(result);
            continue;
        }

        // The slow accessibility reads happen outside the lock; the final checks and the keys
        // happen under it, so a cancel waits for the keys and then sees the outcome.
        bool same = target.verifiable && request.window == target.window && target.field
            && access->automationAvailable() && access->foregroundWindow() == request.window;
        if (target.selected) {
            same = sameSelection(*access, request.window, limits, target);
        } else if (same) {
            // An application that has just been brought back may report its focus and selection
            // a moment later (a browser restores them after the activation): ask again until
            // the field shows what was captured or the paste's time is up.
            for (;;) {
                same = sameField(*access, limits, target);
                if (same || limits.reached())
                    break;
                std::unique_lock lock(shared->mutex);
                shared->wake.wait_for(lock, shared->recheck, [&] { return shared->stop; });
            }
        }
        std::lock_guard lock(shared->mutex);
        const auto stillWanted = [&] {
            return !shared->stop && request.sequence == shared->current
                && Clock::now() < request.deadline && access->foregroundWindow() == request.window
                && access->keyboardFocusIn(request.window) && !access->modifierHeld()
                && access->clipboardStamp() == request.clipboardStamp;
        };
        bool pasted = false;
        if (same && stillWanted()) {
            const bool selected = !target.wholeField || access->sendChord('A');
            if (selected && stillWanted())
                pasted = access->sendChord('V');
        }
        target.verifiable = false;
        if (!shared->stop && request.sequence == shared->current)
            shared->paste = PasteResult { request.sequence, pasted };
    }
    access.reset();
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->endedChanged.notify_all();
}

bool CaptureWorker::sameField(TargetAccess &access, const WorkLimits &limits, const Target &target)
{
    const std::optional<FocusedField> now = access.focusedField(limits);
    if (!now || now->identity != target.field->identity || now->password != false)
        return false;
    if (target.valueCaptured && !(now->value && *now->value == target.value))
        return false;
    return target.wholeField
        || (now->selectionCount == 1 && now->selectionStart >= 0 && now->selectionText == target.selection
            && now->selectionStart == target.field->selectionStart
            && now->selectionEnd == target.field->selectionEnd);
}

bool CaptureWorker::sameSelection(TargetAccess &access, WindowId window, const WorkLimits &limits,
                                  const Target &target)
{
    // The focus question comes first: its answer also brings in every focus change before it.
    if (!target.verifiable || window != target.window || access.foregroundWindow() != window
        || !access.keyboardFocusIn(window) || !access.leftAloneSinceWatch(window))
        return false;
    const std::optional<OwnSelection> now = access.ownSelection(window, limits);
    return now && !now->cut && now->owner == target.selected->owner && now->since
        && now->since == target.selected->since && now->text == target.selected->text;
}

CaptureResult CaptureWorker::readTarget(TargetAccess &access, WindowId window, std::uint64_t sequence,
                                        const WorkLimits &limits, Target &target)
{
    CaptureResult result;
    result.sequence = sequence;
    target = {};
    target.window = window;
    if (window == 0 || !access.windowExists(window) || access.foregroundWindow() != window) {
        result.failed = true;
        return result;
    }
    std::optional<FocusedField> field;
    if (access.automationAvailable())
        field = access.focusedField(limits);
    if (field) {
        if (field->password != false) {
            result.failed = true;
            return result;
        }
        if (field->value) {
            target.value = *field->value;
            target.valueCaptured = true;
        }
        if (field->selectionCount == 1) {
            target.selection = field->selectionText;
            result.text = field->selectionText;
            if (!result.text.empty())
                result.source = "selection";
        }
        if (result.text.empty() && target.valueCaptured && !target.value.empty()) {
            const CutText cut = cutCapturedText(target.value);
            result.text = cut.text;
            result.truncated = cut.truncated;
            result.source = "field";
            target.wholeField = true;
        }
        target.field = std::move(field);
        target.verifiable = !result.truncated && result.source != "clipboard";
        if (target.verifiable)
            result.token = std::to_string(sequence);
    }
    if (result.source == "clipboard") {
        // Only the target's own program counts: the selection may be anyone's, and the clipboard
        // comes after it only when that program has nothing selected.
        std::optional<OwnSelection> selected = access.ownSelection(window, limits);
        // A program that does not hand over its selection in time may still have one.
        if (limits.reached()) {
            result.failed = true;
            return result;
        }
        if (selected && !selected->text.empty()) {
            const CutText cut
                = selected->cut ? cutCapturedText(selected->text) : CutText { selected->text };
            result.text = cut.text;
            result.truncated = selected->cut;
            result.source = "selection";
            // A focused text element that shows no selection says the selected text lies
            // elsewhere, so a paste would not replace it. An element without text (a tab, a
            // frame; some toolkits report one focused beside the field) says nothing either way.
            const bool textFocused = target.field && (target.field->value || target.field->selectionCount > 0);
            target.verifiable = !textFocused && !selected->cut && selected->since.has_value();
            target.selected = std::move(selected);
            if (target.verifiable) {
                access.watchWindow(window);
                result.token = std::to_string(sequence);
            }
        }
    }
    if (access.foregroundWindow() != window) {
        target.verifiable = false;
        result.failed = true;
    }
    return result;
}

} // namespace velkarion::host
