#include "capture_paste.h"

#include <algorithm>
#include <utility>

namespace velkarion::host {

CapturePaste::CapturePaste(DesktopAccess &desktop, std::unique_ptr<CaptureWorker> worker,
                           WindowHooks hooks, HostTimings timings)
    : m_desktop(desktop)
    , m_worker(std::move(worker))
    , m_hooks(std::move(hooks))
    , m_timings(timings)
{
}

CapturePaste::~CapturePaste()
{
    m_worker->cancel();
    setTimer(PollTimer::Capture, false);
    setTimer(PollTimer::Paste, false);
    m_pendingReply = nullptr;
    m_worker->stop();
}

void CapturePaste::setTimer(PollTimer timer, bool run)
{
    bool &running = timer == PollTimer::Capture ? m_captureTimer : m_pasteTimer;
    if (running == run)
        return;
    running = run;
    if (m_hooks.setTimer)
        m_hooks.setTimer(timer, run);
}

void CapturePaste::poll(PollTimer timer)
{
    if (timer == PollTimer::Capture && m_captureTimer)
        pollCapture();
    else if (timer == PollTimer::Paste && m_pasteTimer)
        pollPaste();
}

void CapturePaste::setExcludedApps(const std::vector<std::u16string> &apps)
{
    m_excluded = apps;
}

void CapturePaste::startCapture()
{
    if (m_pendingReply || m_capturePending)
        return;
    WindowId target = m_desktop.foregroundWindow();
    if (target != 0 && m_hooks.isOwnWindow(target))
        target = m_source;
    if (target == 0 || !m_desktop.windowExists(target)) {
        m_hooks.bringForward();
        return;
    }
    const ProgramIdentity identity = m_desktop.programIdentity(target);
    if (isExcludedProgram(m_excluded, identity))
        return;
    const std::u16string program = programName(identity.path);
    m_source = target;
    m_token.clear();
    m_payload = {};
    m_payload.appId = program;
    // Without a readable program file the window's class still names the application.
    m_payload.appName = program.empty() && !identity.windowClasses.empty() ? identity.windowClasses.back() : program;
    m_payload.title = m_desktop.windowTitle(target).substr(0, 1023);
    m_capturePending = true;
    m_captureDeadline = Clock::now() + m_timings.captureDeadline;
    ++m_sequence;
    m_worker->requestCapture(m_source, m_sequence);
    setTimer(PollTimer::Capture, true);
}

void CapturePaste::pollCapture()
{
    std::optional<CaptureResult> result = m_worker->takeCaptureResult();
    if (result && result->sequence != m_sequence)
        result.reset();
    if (!result && Clock::now() < m_captureDeadline)
        return;
    m_capturePending = false;
    setTimer(PollTimer::Capture, false);
    if (result && !result->failed && m_desktop.foregroundWindow() == m_source) {
        CaptureCall call = m_payload;
        call.text = result->text;
        if (call.text.empty())
            call.text = m_desktop.clipboardText().value_or(std::u16string());
        m_token = result->token;
        call.source = result->source;
        call.token = result->token;
        call.truncated = result->truncated;
        if (captured)
            captured(call);
        return;
    }
    m_worker->cancel();
    if (failed)
        failed(kCaptureFailed);
}

void CapturePaste::paste(const PasteCall &call, std::function<void(PasteReply)> reply)
{
    if (m_pendingReply || m_capturePending) {
        reply(PasteReply::Busy);
        return;
    }
    if (!m_desktop.writeClipboard(call.text)) {
        reply(PasteReply::ClipboardBusy);
        return;
    }
    if (m_token.empty() || !call.token || *call.token != m_token || !m_desktop.windowExists(m_source)) {
        reply(PasteReply::CopiedOnly);
        return;
    }
    m_token.clear();
    m_pendingReply = std::move(reply);
    m_pasteDeadline = Clock::now() + m_timings.pasteDeadline;
    ++m_sequence;
    m_pasteRequested = false;
    m_clipboardStamp = m_desktop.clipboardStamp();
    m_hooks.hide();
    m_desktop.activate(m_source);
    setTimer(PollTimer::Paste, true);
}

void CapturePaste::pollPaste()
{
    const std::optional<PasteResult> result = m_worker->takePasteResult();
    const bool counts = result && result->sequence == m_sequence;
    const bool timedOut = Clock::now() >= m_pasteDeadline;
    if (counts || timedOut) {
        setTimer(PollTimer::Paste, false);
        const std::optional<PasteResult> late = m_worker->cancel();
        const bool pasted = (counts && result->pasted)
            || (late && late->sequence == m_sequence && late->pasted);
        m_pasteRequested = false;
        if (!pasted)
            m_hooks.bringForward();
        std::function<void(PasteReply)> reply = std::exchange(m_pendingReply, nullptr);
        reply(pasted ? PasteReply::Pasted : PasteReply::CopiedOnly);
        return;
    }
    if (!m_pasteRequested && m_desktop.foregroundWindow() == m_source && !m_desktop.modifierHeld()) {
        m_pasteRequested = true;
        // The wait for the window is over; checking the field gets time of its own, so a window
        // that came forward late is still checked rather than given up on.
        m_pasteDeadline = Clock::now() + m_timings.pasteCheck;
        m_worker->requestPaste(m_source, m_sequence, m_pasteDeadline, m_clipboardStamp);
    }
}

} // namespace velkarion::host
