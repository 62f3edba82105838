#include "capture_paste.h"

namespace velkarion::host {

QString executableName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

CapturePaste::CapturePaste(DesktopAccess &desktop, std::unique_ptr<CaptureWorker> worker,
                           WindowHooks hooks, HostTimings timings, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_worker(std::move(worker))
    , m_hooks(std::move(hooks))
    , m_timings(timings)
{
    m_captureTimer.setInterval(m_timings.poll);
    m_pasteTimer.setInterval(m_timings.poll);
    connect(&m_captureTimer, &QTimer::timeout, this, &CapturePaste::pollCapture);
    connect(&m_pasteTimer, &QTimer::timeout, this, &CapturePaste::pollPaste);
}

CapturePaste::~CapturePaste()
{
    m_worker->cancel();
    m_captureTimer.stop();
    m_pasteTimer.stop();
    m_pendingReply = nullptr;
    m_worker->stop();
}

void CapturePaste::setExcludedApps(const QVariant &apps)
{
    m_excluded.clear();
    for (const QVariant &app : apps.toList()) {
        if (app.typeId() == QMetaType::QString)
            m_excluded.insert(app.toString().toLower());
    }
}

void CapturePaste::startCapture()
{
    if (m_pendingReply || m_capturePending)
        return;
    WindowId target = m_desktop.foregroundWindow();
    if (target != 0 && target == m_hooks.ownWindow())
        target = m_source;
    if (target == 0 || !m_desktop.windowExists(target)) {
        m_hooks.bringForward();
        return;
    }
    const QString program = executableName(m_desktop.executablePath(target));
    if (m_excluded.contains(program.toLower()))
        return;
    m_source = target;
    m_token.clear();
    const QString title = m_desktop.windowTitle(target).left(1023);
    m_payload = { { QStringLiteral("app_id"), program },
                  { QStringLiteral("app_name"), program },
                  { QStringLiteral("title"), title } };
    m_capturePending = true;
    m_captureDeadline = Clock::now() + m_timings.captureDeadline;
    ++m_sequence;
    m_worker->requestCapture(m_source, m_sequence);
    m_captureTimer.start();
}

void CapturePaste::pollCapture()
{
    std::optional<CaptureResult> result = m_worker->takeCaptureResult();
    if (result && result->sequence != m_sequence)
        result.reset();
    if (!result && Clock::now() < m_captureDeadline)
        return;
    m_capturePending = false;
    m_captureTimer.stop();
    if (result && !result->failed && m_desktop.foregroundWindow() == m_source) {
        QString text = result->text;
        if (text.isEmpty())
            text = m_desktop.clipboardText().value_or(QString());
        m_token = result->token;
        QVariantMap payload = m_payload;
        payload.insert(QStringLiteral("text"), text);
        payload.insert(QStringLiteral("source"), result->source);
        payload.insert(QStringLiteral("token"), result->token);
        payload.insert(QStringLiteral("truncated"), result->truncated);
        Q_EMIT toApplication(QStringLiteral("capture"), payload);
        return;
    }
    m_worker->cancel();
    Q_EMIT toApplication(QStringLiteral("error"),
                         { { QStringLiteral("message"), QString::fromLatin1(kCaptureFailed) } });
}

void CapturePaste::paste(const QVariant &argument, ReplyFn reply)
{
    if (m_pendingReply || m_capturePending) {
        reply(HostReply::error(QStringLiteral("busy"),
                               QStringLiteral("A capture or paste is already pending")));
        return;
    }
    const QVariantMap map = argument.toMap();
    const QVariant text = map.value(QStringLiteral("text"));
    const QVariant token = map.value(QStringLiteral("token"));
    if (!m_desktop.writeClipboard(text.toString())) {
        reply(HostReply::error(QStringLiteral("clipboard"),
                               QStringLiteral("Clipboard is busy; try again")));
        return;
    }
    if (m_token.isEmpty() || token.typeId() != QMetaType::QString || token.toString() != m_token
        || !m_desktop.windowExists(m_source)) {
        reply(HostReply::success(QStringLiteral("copied-only")));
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
    m_pasteTimer.start();
}

void CapturePaste::pollPaste()
{
    const std::optional<PasteResult> result = m_worker->takePasteResult();
    const bool counts = result && result->sequence == m_sequence;
    const bool timedOut = Clock::now() >= m_pasteDeadline;
    if (counts || timedOut) {
        m_pasteTimer.stop();
        const std::optional<PasteResult> late = m_worker->cancel();
        const bool pasted = (counts && result->pasted)
            || (late && late->sequence == m_sequence && late->pasted);
        m_pasteRequested = false;
        if (!pasted)
            m_hooks.bringForward();
        ReplyFn reply = std::exchange(m_pendingReply, nullptr);
        reply(HostReply::success(pasted ? QStringLiteral("pasted") : QStringLiteral("copied-only")));
        return;
    }
    if (!m_pasteRequested && m_desktop.foregroundWindow() == m_source && !m_desktop.modifierHeld()) {
        m_pasteRequested = true;
        m_worker->requestPaste(m_source, m_sequence, m_pasteDeadline, m_clipboardStamp);
    }
}

} // namespace velkarion::host
