#include "capture_worker.h"

#include <condition_variable>
#include <mutex>

namespace velkarion::host {

CutText cutCapturedText(const QString &text, int limit)
{
    if (text.size() <= limit)
        return { text, false };
    QString cut = text.left(limit);
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return { cut, true };
}

struct CaptureWorker::Shared
{
    struct Request
    {
        bool paste = false;
        WindowId window = 0;
        quint64 sequence = 0;
        Clock::time_point deadline;
        quint64 clipboardStamp = 0;
    };

    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    quint64 current = 0;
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
    QString value;
    QString selection;
    bool valueCaptured = false;
    bool wholeField = false;
    bool verifiable = false;
};

CaptureWorker::CaptureWorker(std::function<std::unique_ptr<TargetAccess>()> makeAccess)
    : m_shared(std::make_shared<Shared>())
    , m_thread(&CaptureWorker::run, m_shared, std::move(makeAccess))
{
}

CaptureWorker::~CaptureWorker()
{
    stop();
}

void CaptureWorker::requestCapture(WindowId window, quint64 sequence)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->current = sequence;
        m_shared->request = { false, window, sequence, {}, 0 };
        m_shared->requestPending = true;
        m_shared->capture.reset();
    }
    m_shared->wake.notify_all();
}

void CaptureWorker::requestPaste(WindowId window, quint64 sequence, Clock::time_point deadline,
                                 quint64 clipboardStamp)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->current = sequence;
        m_shared->request = { true, window, sequence, deadline, clipboardStamp };
        m_shared->requestPending = true;
        m_shared->paste.reset();
    }
    m_shared->wake.notify_all();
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
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CaptureWorker::run(std::shared_ptr<Shared> shared,
                        std::function<std::unique_ptr<TargetAccess>()> makeAccess)
{
    std::unique_ptr<TargetAccess> access = makeAccess();
    Target target;
    for (;;) {
        Shared::Request request;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stop || shared->requestPending; });
            if (shared->stop)
                return;
            request = shared->request;
            shared->requestPending = false;
        }

        if (!request.paste) {
            CaptureResult result = readTarget(*access, request.window, request.sequence, target);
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
            const std::optional<FocusedField> now = access->focusedField();
            same = now && now->identity == target.field->identity && now->password == false;
            if (same && target.valueCaptured)
                same = now->value && *now->value == target.value;
            if (same && !target.wholeField)
                same = now->selectionCount == 1 && now->selectionText == target.selection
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
}

CaptureResult CaptureWorker::readTarget(TargetAccess &access, WindowId window, quint64 sequence,
                                        Target &target)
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
        field = access.focusedField();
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
            if (!result.text.isEmpty())
                result.source = QStringLiteral("selection");
        }
        if (result.text.isEmpty() && target.valueCaptured && !target.value.isEmpty()) {
            const CutText cut = cutCapturedText(target.value);
            result.text = cut.text;
            result.truncated = cut.truncated;
            result.source = QStringLiteral("field");
            target.wholeField = true;
        }
        target.field = std::move(field);
        target.verifiable = !result.truncated && result.source != QLatin1String("clipboard");
        if (target.verifiable)
            result.token = QString::number(sequence);
    }
    if (access.foregroundWindow() != window) {
        target.verifiable = false;
        result.failed = true;
    }
    return result;
}

} // namespace velkarion::host
