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
};

// What the last capture found; the worker thread's own.
struct CaptureWorker::Target
{
    WindowId window = 0;
    std::optional<FocusedField> field;
    std::u16string value;
    std::u16string selection;
    bool valueCaptured = false;
    bool wholeField = false;
    bool verifiable = false;
};

CaptureWorker::CaptureWorker(std::function<std::unique_ptr<TargetAccess>()> makeAccess,
                             HostTimings timings)
    : m_shared(std::make_shared<Shared>())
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
        if (same) {
            const std::optional<FocusedField> now = access->focusedField(limits);
            same = now && now->identity == target.field->identity && now->password == false;
            if (same && target.valueCaptured)
                same = now->value && *now->value == target.value;
            if (same && !target.wholeField)
                same = now->selectionCount == 1 && now->selectionStart >= 0
                    && now->selectionText == target.selection
                    && now->selectionStart == target.field->selectionStart
                    && now->selectionEnd == target.field->selectionEnd;
        }
        std::lock_guard lock(shared->mutex);
        const auto stillWanted = [&] {
            return !shared->stop && request.sequence == shared->current
                && Clock::now() < request.deadline
                && access->foregroundWindow() == request.window && !access->modifierHeld()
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
    if (access.foregroundWindow() != window) {
        target.verifiable = false;
        result.failed = true;
    }
    return result;
}

} // namespace velkarion::host
