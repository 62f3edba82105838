#include "pipeline/workspace_controller.h"

#include "core/errors.h"
#include "core/lifecycle.h"
#include "core/time_format.h"
#include "core/ulid.h"
#include "l10n/locale_resolution.h"
#include "pipeline/logging.h"
#include "pipeline/output_cleanup.h"
#include "pipeline/protected_term_run.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <utility>

namespace velkarion::pipeline {

namespace {

bool sameAnchors(const AuthorInput &left, const AuthorInput &right)
{
    if (left.protectedTerms != right.protectedTerms
        || left.authorNotes.size() != right.authorNotes.size())
        return false;
    for (qsizetype i = 0; i < left.authorNotes.size(); ++i) {
        const AuthorNote &a = left.authorNotes[i];
        const AuthorNote &b = right.authorNotes[i];
        if (a.id != b.id || a.spanText != b.spanText || a.start != b.start
            || a.detached != b.detached)
            return false;
    }
    return true;
}

} // namespace

// One lane of one request; the controller may be gone or have moved on when it ends.
QCoro::Task<void> WorkspaceController::runLane(QPointer<WorkspaceController> controller,
    int generation, engines::CancelToken token, QString laneId, PromptBundle bundle, QString text,
    engines::LaneEngine engine)
{
    // A named std::function, not a lambda converted in the awaited call: GCC 12 may destroy
    // such temporaries twice.
    engines::TextCallback onText = [controller, generation, token, laneId](const QString &piece) {
        if (controller)
            controller->appendPiece(generation, token, laneId, piece);
    };
    const engines::GenerationResult result = co_await protectedTermRun(
        std::move(bundle), std::move(text), std::move(engine), token, std::move(onText));
    if (controller)
        controller->laneEnded(generation, token, laneId, result);
}

QCoro::Task<void> WorkspaceController::writePreferences(
    QPointer<WorkspaceController> controller, core::DataFolder folder, core::Json map)
{
    std::exception_ptr failure;
    try {
        co_await folder.writePreferences(std::move(map));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && controller)
        controller->saveFailed(core::errorText(failure));
}

WorkspaceController::WorkspaceController(core::AppConfig config, core::DataFolder folder,
    core::AppPreferences preferences, engines::LaneEngineFactory engineFor, EventSink &sink,
    WorkspaceTimings timings, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_folder(std::move(folder))
    , m_preferences(std::move(preferences))
    , m_engineFor(std::move(engineFor))
    , m_sink(sink)
    , m_timings(timings)
    , m_random(std::random_device {}())
    , m_language(languageByCode(QStringLiteral("en")))
    , m_chosenLanguages { QStringLiteral("en"), QStringLiteral("ko") }
{
    // Coarse timers may fire 5 % early, and users notice a run that starts while they type.
    for (QTimer *timer : { &m_autoRunTimer, &m_toneTimer }) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_autoRunTimer, &QTimer::timeout, this, [this] {
        if (!m_composing)
            run(QStringLiteral("auto"));
    });
    connect(&m_toneTimer, &QTimer::timeout, this, [this] { run(QStringLiteral("tone")); });

    // Saved as resolved, so that the window and a later start agree on the language shown.
    m_uiLanguage = l10n::normalizeUiLanguage(
        m_preferences.uiLanguage().value_or(core::systemLanguageTag()));
    m_chosenLanguages = chosenOutputLanguages(m_preferences.outputLanguages());
    m_language = restoreLanguage(m_preferences.lastLang(), m_chosenLanguages);
    const auto storedTone = m_preferences.toneLevel(m_language.code);
    m_toneLevel = clampToneLevel(
        m_language, storedTone ? std::optional<int>(int(*storedTone)) : std::nullopt);
    m_target = parseTarget(m_preferences.lastTarget());
    m_renderFormat = m_preferences.lastFormat().value_or(kInitialRenderFormat);
    m_alwaysOnTop = m_preferences.alwaysOnTop();
    m_themeMode = m_preferences.themeMode().value_or(QStringLiteral("system"));
}

WorkspaceController::~WorkspaceController()
{
    // Late lane completions check their guarded pointer; the token stops the streams now.
    if (m_request)
        m_request->cancelToken.cancel();
}

// ---- notifications and guards ----

void WorkspaceController::notify(bool fullRefresh)
{
    if (fullRefresh)
        ++m_viewRevision;
    Q_EMIT changed();
}

void WorkspaceController::stopTimers()
{
    m_autoRunTimer.stop();
    m_toneTimer.stop();
}

bool WorkspaceController::isCurrent(int generation, const engines::CancelToken &token) const
{
    return m_request && m_generation == generation && !token.isCancelled();
}

LaneResult *WorkspaceController::findLane(const QString &laneId)
{
    for (LaneResult &lane : m_lanes) {
        if (lane.laneId == laneId)
            return &lane;
    }
    return nullptr;
}

const LaneResult *WorkspaceController::laneResult(const QString &laneId) const
{
    for (const LaneResult &lane : m_lanes) {
        if (lane.laneId == laneId)
            return &lane;
    }
    return nullptr;
}

void WorkspaceController::appendPiece(int generation, const engines::CancelToken &token,
    const QString &laneId, const QString &piece)
{
    if (!isCurrent(generation, token))
        return;
    LaneResult *lane = findLane(laneId);
    if (!lane || lane->done)
        return;
    lane->shownText += piece;
    Q_EMIT laneChanged(laneId);
}

void WorkspaceController::laneEnded(int generation, const engines::CancelToken &token,
    const QString &laneId, const engines::GenerationResult &result)
{
    if (!isCurrent(generation, token))
        return;
    LaneResult *lane = findLane(laneId);
    if (!lane || lane->done)
        return;
    lane->result = result;
    if (result.error && *result.error != QLatin1String(engines::kCancelledError))
        qCInfo(lcPipeline) << "lane" << laneId << "failed:" << *result.error;
    lane->shownText
        = result.error || result.refused ? QString() : cleanForDisplay(result.text);
    lane->done = true;
    Q_EMIT laneChanged(laneId);
    notify(true);
}

// ---- queries ----

bool WorkspaceController::laneRunning() const
{
    return std::any_of(
        m_lanes.cbegin(), m_lanes.cend(), [](const LaneResult &lane) { return !lane.done; });
}

bool WorkspaceController::hasRunnableInput() const
{
    const QString trimmed = m_input.trimmed();
    if (m_task == WritingTask::Rewrite)
        return !trimmed.isEmpty();
    return !m_committedAuthorInput.editingRequest.trimmed().isEmpty()
        || (!m_revisionSource && !trimmed.isEmpty());
}

bool WorkspaceController::canRun() const
{
    return hasRunnableInput() && !m_composing && !m_writingToolsOpen;
}

QString WorkspaceController::currentKey() const
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(writingTaskName(m_task), m_language.code, QString::number(m_toneLevel),
            targetKey(m_target));
}

bool WorkspaceController::matchesLastRun() const
{
    return m_input.trimmed() == m_lastRunText && currentKey() == m_lastRunKey;
}

bool WorkspaceController::laneSucceeded(const LaneResult &lane) const
{
    return lane.done && !lane.result.error && !lane.result.refused;
}

bool WorkspaceController::anyLaneSucceeded(const QList<LaneResult> &lanes) const
{
    return std::any_of(lanes.cbegin(), lanes.cend(),
        [this](const LaneResult &lane) { return laneSucceeded(lane); });
}

bool WorkspaceController::canRestore() const
{
    return m_snapshot && m_snapshot->input == m_input && m_snapshot->runKey == currentKey()
        && !laneRunning() && !m_writingToolsOpen && !m_composing && !m_restored;
}

bool WorkspaceController::canRedo() const
{
    return m_snapshot && m_snapshot->input == m_input && m_snapshot->runKey == currentKey()
        && !laneRunning() && !m_writingToolsOpen && !m_composing && m_restored;
}

bool WorkspaceController::canRefine(const QString &laneId) const
{
    if (m_task != WritingTask::Compose || laneRunning() || m_composing || m_writingToolsOpen)
        return false;
    const LaneResult *lane = laneResult(laneId);
    return lane && laneSucceeded(*lane) && !lane->result.truncated
        && !lane->shownText.trimmed().isEmpty() && matchesLastRun();
}

bool WorkspaceController::inputIsRequest() const
{
    if (m_revisionSource)
        return m_revisionSource->inputIsRequest;
    return m_committedAuthorInput.editingRequest.trimmed().isEmpty();
}

QString WorkspaceController::currentIntent() const
{
    if (m_revisionSource)
        return m_revisionSource->originalIntent;
    return inputIsRequest() ? m_input.trimmed() : m_committedAuthorInput.editingRequest.trimmed();
}

// ---- input and requests ----

void WorkspaceController::resetAuthorInput()
{
    m_committedAuthorInput = {};
    m_pendingAuthorInput.reset();
    m_revisionSource.reset();
    m_inputHashAtGuidance.reset();
    m_writingToolsOpen = false;
    ++m_authorInputRevision;
}

void WorkspaceController::setInput(const QString &text, bool composing)
{
    if (text == m_input && composing == m_composing)
        return;
    const bool textChanged = text != m_input;
    const bool blank = text.trimmed().isEmpty();
    const bool fullRefresh = laneRunning() || m_request || !m_evaluationNote.isEmpty() || m_snapshot
        || m_revisionSource || (textChanged && blank && m_task != WritingTask::Compose);

    if (textChanged) {
        const bool wasRunning = laneRunning();
        finish(QStringLiteral("rerun"), false);
        if (wasRunning) {
            m_lastRunText.clear();
            m_lanes.clear();
        }
        m_evaluationNote.clear();
        m_evaluationNoteHash.reset();
        if (blank && m_task != WritingTask::Compose) {
            m_identifiers.clear();
            resetAuthorInput();
            // Results of a text that is gone would stay on screen with nothing to explain them.
            m_lanes.clear();
            m_lastRunText.clear();
        }
        m_snapshot.reset();
        if (m_revisionSource) {
            const QString request
                = m_revisionSource->inputIsRequest ? QString() : m_revisionSource->originalIntent;
            m_committedAuthorInput.editingRequest = request;
            if (m_pendingAuthorInput)
                m_pendingAuthorInput->editingRequest = request;
            m_revisionSource.reset();
            ++m_authorInputRevision;
        }
        m_committedAuthorInput = reanchorNotes(m_committedAuthorInput, m_input, text);
        if (m_pendingAuthorInput)
            m_pendingAuthorInput = reanchorNotes(*m_pendingAuthorInput, m_input, text);
    }

    m_input = text;
    m_composing = composing;
    stopTimers();

    if (laneRunning()) {
        finish(QStringLiteral("rerun"), false);
        m_lastRunText.clear();
        m_lanes.clear();
    }

    if (!m_composing && !m_writingToolsOpen && m_config.autoRunMs > 0 && hasRunnableInput()
        && !matchesLastRun())
        m_autoRunTimer.start(std::chrono::milliseconds(m_config.autoRunMs));

    notify(fullRefresh);
}

void WorkspaceController::addToHistory(const QString &text)
{
    if (m_historyPosition >= 0 && m_historyPosition < m_history.size()
        && m_history[m_historyPosition] == text)
        return;
    m_history.erase(m_history.begin() + (m_historyPosition + 1), m_history.end());
    m_history.append(text);
    while (m_history.size() > kHistoryLimit)
        m_history.removeFirst();
    m_historyPosition = int(m_history.size()) - 1;
}

void WorkspaceController::run(const QString &trigger)
{
    if (m_composing || m_writingToolsOpen)
        return;
    // A held clipboard capture runs only when the user asks, not on a timer or a changed choice.
    static const QStringList automatic { QStringLiteral("auto"), QStringLiteral("tone"),
        QStringLiteral("language"), QStringLiteral("target") };
    if (m_captureHeld && automatic.contains(trigger))
        return;
    m_captureHeld = false;
    if (trigger != QLatin1String("guidance"))
        m_snapshot.reset();
    stopTimers();

    if (!hasRunnableInput()) {
        finish(QStringLiteral("empty"));
        m_lanes.clear();
        notify(true);
        return;
    }
    finish(QStringLiteral("rerun"));
    if (m_config.lanes.isEmpty())
        return;

    const QString trimmed = m_input.trimmed();
    const QString digest = sha256Hex(trimmed);
    if (!m_evaluationNote.isEmpty() && m_evaluationNoteHash != digest) {
        m_evaluationNote.clear();
        m_evaluationNoteHash.reset();
    }
    m_identifiers.advance(digest);
    if (!trimmed.isEmpty())
        addToHistory(trimmed);
    m_lastRunText = trimmed;
    m_lastRunKey = currentKey();

    RewriteRequest request;
    request.generation = ++m_generation;
    request.trigger = trigger;
    request.text = trimmed;
    request.task = m_task;
    request.language = m_language;
    request.toneLevel = m_toneLevel;
    request.target = m_target;
    request.renderFormat = m_renderFormat;
    request.authorInput = effectiveAuthorInput(m_committedAuthorInput, m_input);
    request.revisionSource = m_revisionSource;
    request.capture = m_capture;

    std::optional<RevisionSource> revision;
    if (m_revisionSource)
        revision = RevisionSource { m_revisionSource->text, m_revisionSource->originalIntent,
            m_revisionSource->inputIsRequest };
    QList<PromptBundle> bundles;
    for (const core::Lane &lane : m_config.lanes) {
        bundles.append(m_task == WritingTask::Rewrite
                ? buildRewritePrompt(
                    trimmed, m_language, m_toneLevel, m_target, request.authorInput)
                : buildComposePrompt(trimmed, m_language, m_toneLevel, m_target,
                    request.authorInput, revision, composeModelTag(lane)));
    }

    request.requestId = core::Ulid::create();
    QList<LaneResult> lanes;
    for (qsizetype i = 0; i < m_config.lanes.size(); ++i) {
        LaneResult lane;
        lane.laneId = laneId(i);
        lane.lane = m_config.lanes[i];
        lane.bundle = bundles[i];
        lane.requestId = request.requestId;
        lanes.append(std::move(lane));
    }
    for (qsizetype i = lanes.size() - 1; i > 0; --i) {
        std::uniform_int_distribution<qsizetype> pick(0, i);
        std::swap(lanes[i], lanes[pick(m_random)]);
    }
    m_lanes = lanes;
    request.stopwatch.start();

    RecordState state;
    state.startedAt = core::nowMicros();
    state.machineId = m_config.machineId;
    state.capture = m_capture;
    state.rawInput = m_input;
    state.task = m_task;
    state.language = m_language;
    state.toneLevel = m_toneLevel;
    state.target = m_target;
    state.renderFormat = m_renderFormat;
    state.effectiveAuthorInput = request.authorInput;
    state.committedAuthorInput = m_committedAuthorInput;
    state.inputHashAtGuidance = m_inputHashAtGuidance;
    state.composition.intent = currentIntent();
    state.composition.inputIsRequest = inputIsRequest();
    state.composition.revisionSource = revision;
    if (m_revisionSource) {
        state.composition.sourceRequestId = m_revisionSource->sourceRequestId;
        state.composition.sourceLane = m_revisionSource->sourceLane;
    }
    state.identifiers = m_identifiers;
    for (const LaneResult &lane : m_lanes)
        state.displayOrder.append(lane.laneId);
    request.record = buildRequestRecord(state, request.requestId, trigger, bundles);
    m_identifiers.recorded(request.requestId);

    const engines::CancelToken token = request.cancelToken;
    const int generation = request.generation;
    const QString requestId = request.requestId;
    m_request = std::move(request);

    m_status = {};
    if (m_task == WritingTask::Rewrite && !promptVerified(bundles.constFirst(), trimmed))
        m_status.kind = WorkspaceStatus::Unverified;
    if (m_capture.captureTruncated)
        m_status.kind = WorkspaceStatus::TruncatedCapture;

    notify(true);
    Q_EMIT requestStarted(requestId, trigger);

    const QPointer<WorkspaceController> self(this);
    // Copies: a runner may end (and a new request replace the list) before the loop is over.
    const QList<LaneResult> started = m_lanes;
    for (const LaneResult &lane : started) {
        if (!self || !isCurrent(generation, token))
            break;
        runLane(self, generation, token, lane.laneId, lane.bundle, trimmed,
            m_engineFor(lane.lane));
    }
}

void WorkspaceController::finish(const QString &reason, bool notifyListeners)
{
    Q_UNUSED(reason); // every caller gets the same treatment; the name is for the reader
    stopTimers();
    if (m_request)
        m_request->cancelToken.cancel();
    ++m_generation;
    std::optional<RewriteRequest> ended = std::move(m_request);
    m_request.reset();

    bool anyRunning = false;
    for (LaneResult &lane : m_lanes) {
        if (lane.done)
            continue;
        anyRunning = true;
        lane.done = true;
        lane.result.error = QString::fromLatin1(engines::kCancelledError);
    }
    if (anyRunning && notifyListeners)
        notify(true);
    if (ended)
        keepRecord(*ended);

    if (ended) {
        EndedRequest report;
        for (const LaneResult &lane : m_lanes) {
            if (lane.requestId == ended->requestId)
                report.lanes.append({ lane.lane, lane.bundle, lane.rating });
        }
        report.recordedInput = QString::fromStdString(ended->record.value("input", std::string()));
        report.sourceApp = ended->capture.sourceApp;
        report.doNotLog = m_doNotLog;
        reportRatings(m_sink, ended->requestId, report, m_config.excludedApps);
    }
}

// The record as the request ended: its lanes' final texts, outcomes and ratings.
void WorkspaceController::keepRecord(const RewriteRequest &ended)
{
    if (!m_records
        || !mayKeepRecord(m_config.record, m_doNotLog, ended.capture.sourceApp,
            m_config.excludedApps))
        return;
    const QString input = QString::fromStdString(ended.record.value("input", std::string()));
    QList<KeptLane> lanes;
    for (const LaneResult &lane : std::as_const(m_lanes)) {
        if (lane.requestId != ended.requestId)
            continue;
        const RatedLane rated { lane.lane, lane.bundle, lane.rating };
        lanes.append({ lane.laneId, lane.lane.modelTag, reportedPromptVersion(rated, input),
            lane.shownText, lane.result.finishReason, lane.result.error, lane.result.totalMs,
            lane.rating });
    }
    m_records->keep(finishedRecord(ended.record, lanes, ended.appliedLane));
}

void WorkspaceController::cancel()
{
    finish(QStringLiteral("cancel"));
    notify(true);
}

// ---- choices ----

void WorkspaceController::savePreferences()
{
    m_preferences.set(QString::fromLatin1(core::prefkeys::kUiLanguage),
        m_uiLanguage ? core::Json(m_uiLanguage->toStdString()) : core::Json());
    m_preferences.set(
        QString::fromLatin1(core::prefkeys::kLastLang), core::Json(m_language.code.toStdString()));
    core::Json languages = core::Json::array();
    for (const QString &code : m_chosenLanguages)
        languages.push_back(code.toStdString());
    m_preferences.set(QString::fromLatin1(core::prefkeys::kOutputLanguages), languages);
    m_preferences.set(toneLevelPreferenceKey(m_language.code), core::Json(m_toneLevel));
    m_preferences.set(QString::fromLatin1(core::prefkeys::kLastTarget),
        core::Json(targetKey(m_target).toStdString()));
    m_preferences.set(QString::fromLatin1(core::prefkeys::kLastFormat),
        core::Json(m_renderFormat.toStdString()));
    m_preferences.set(QString::fromLatin1(core::prefkeys::kAlwaysOnTop), core::Json(m_alwaysOnTop));
    m_preferences.set(
        QString::fromLatin1(core::prefkeys::kThemeMode), core::Json(m_themeMode.toStdString()));
    writePreferences(QPointer<WorkspaceController>(this), m_folder, m_preferences.map());
}

void WorkspaceController::saveFailed(const QString &error)
{
    qCWarning(lcPipeline) << "could not save the preferences:" << error;
    m_status = { WorkspaceStatus::CouldNotSave, error };
    notify(false);
}

void WorkspaceController::setLanguage(const QString &code)
{
    const OutputLanguage language = languageByCode(code);
    if (language == m_language)
        return;
    finish(QStringLiteral("rerequest"));
    m_snapshot.reset();
    m_language = language;
    const auto stored = m_preferences.toneLevel(m_language.code);
    m_toneLevel = clampToneLevel(
        m_language, stored ? std::optional<int>(int(*stored)) : std::nullopt);
    savePreferences();
    notify(true);
    run(QStringLiteral("language"));
}

void WorkspaceController::setToneLevel(int level)
{
    if (level == m_toneLevel || level < 1 || level > toneScale(m_language).size())
        return;
    finish(QStringLiteral("rerequest"));
    m_snapshot.reset();
    m_toneLevel = level;
    savePreferences();
    m_toneTimer.start(m_timings.toneDebounce);
    notify(true);
}

void WorkspaceController::setTarget(OutputTarget target)
{
    if (target == m_target)
        return;
    finish(QStringLiteral("rerequest"));
    m_snapshot.reset();
    m_target = target;
    m_renderFormat = renderFormatFor(target, m_config);
    savePreferences();
    notify(true);
    run(QStringLiteral("target"));
}

void WorkspaceController::setTask(WritingTask task)
{
    if (task == m_task || m_composing || m_writingToolsOpen)
        return;
    finish(QStringLiteral("task"));
    m_identifiers.clear();
    resetAuthorInput();
    m_task = task;
    m_lanes.clear();
    m_lastRunText.clear();
    m_status = {};
    notify(true);
}

void WorkspaceController::setChosenLanguages(const QStringList &codes)
{
    const QStringList chosen = chosenOutputLanguages(codes);
    if (chosen == m_chosenLanguages)
        return;
    m_chosenLanguages = chosen;
    savePreferences();
    notify(false);
}

void WorkspaceController::setUiLanguage(const QString &code)
{
    if (m_uiLanguage == code)
        return;
    m_uiLanguage = code;
    savePreferences();
    notify(false);
}

void WorkspaceController::setAlwaysOnTop(bool onTop)
{
    if (onTop == m_alwaysOnTop)
        return;
    m_alwaysOnTop = onTop;
    savePreferences();
    notify(false);
}

QCoro::Task<void> WorkspaceController::setUpdatesEnabled(bool enabled)
{
    m_preferences.set(QString::fromLatin1(core::prefkeys::kUpdatesEnabled), core::Json(enabled));
    core::DataFolder folder = m_folder;
    core::Json map = m_preferences.map();
    co_await folder.writePreferences(std::move(map));
}

void WorkspaceController::setConfig(core::AppConfig config)
{
    m_config = std::move(config);
}

void WorkspaceController::clearResults()
{
    m_lanes.clear();
    notify(true);
}

void WorkspaceController::setThemeMode(const QString &mode)
{
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    savePreferences();
    notify(false);
}

// ---- capture ----

void WorkspaceController::setShowWindow(std::function<QCoro::Task<void>()> showWindow)
{
    m_showWindow = std::move(showWindow);
}

QCoro::Task<void> WorkspaceController::captureArrived(CaptureInfo capture)
{
    if (core::isExcludedApp(m_config.excludedApps, capture.sourceApp)) {
        m_status = { WorkspaceStatus::ExcludedApp, {} };
        notify(false);
        co_return;
    }
    const bool held = capture.inputSource == QLatin1String("clipboard");
    finish(QStringLiteral("recapture"));
    m_identifiers.clear();
    resetAuthorInput();
    m_task = WritingTask::Rewrite;
    m_composing = false;
    m_capture = capture;
    m_captureHeld = held;
    if (held) {
        // The results of the previous text do not belong beside this one.
        m_lanes.clear();
        m_lastRunText.clear();
    }
    setInput(capture.text, false);
    m_evaluationNote.clear();
    m_evaluationNoteHash.reset();
    m_doNotLog = false;
    // setInput may have armed the auto-run timer; the hotkey request replaces it.
    stopTimers();
    if (held) {
        m_status = { WorkspaceStatus::ClipboardCapture,
            capture.sourceAppName.isEmpty() ? capture.sourceApp : capture.sourceAppName };
        notify(true);
    }

    const int generation = m_generation;
    const QPointer<WorkspaceController> self(this);
    co_await showWindow();
    // A newer action while the window was shown wins over this capture.
    if (!held && self && self->m_generation == generation)
        self->run(QStringLiteral("hotkey"));
}

QCoro::Task<void> WorkspaceController::showWindow()
{
    if (m_showWindow) {
        auto show = m_showWindow;
        co_await show();
    }
}

// ---- history ----

void WorkspaceController::stepHistory(int delta)
{
    const int position = m_historyPosition + delta;
    if (position < 0 || position >= m_history.size())
        return;
    finish(QStringLiteral("history"));
    m_identifiers.clear();
    m_capture = {};
    m_captureHeld = false;
    m_lanes.clear();
    m_historyPosition = position;
    resetAuthorInput();
    m_task = WritingTask::Rewrite;
    m_lastRunText.clear();
    setInput(m_history[position], false);
    notify(true);
}

// ---- compose refinement ----

void WorkspaceController::refine(const QString &laneId)
{
    if (!canRefine(laneId))
        return;
    const LaneResult *lane = laneResult(laneId);
    RevisionSourceInfo source;
    source.text = lane->shownText;
    source.originalIntent = currentIntent();
    source.sourceRequestId = lane->requestId;
    source.sourceLane = lane->laneId;
    source.inputIsRequest = inputIsRequest();
    finish(QStringLiteral("refine"));
    m_evaluationNote.clear();
    m_evaluationNoteHash.reset();
    m_snapshot.reset();
    m_revisionSource = source;
    m_committedAuthorInput.editingRequest.clear();
    m_inputHashAtGuidance = sha256Hex(m_input.trimmed());
    ++m_authorInputRevision;
    m_status = {};
    notify(true);
}

void WorkspaceController::composeAgain()
{
    if (m_task != WritingTask::Compose || !m_revisionSource || m_composing || m_writingToolsOpen)
        return;
    m_committedAuthorInput.editingRequest
        = m_revisionSource->inputIsRequest ? QString() : m_revisionSource->originalIntent;
    finish(QStringLiteral("compose_again"));
    m_evaluationNote.clear();
    m_evaluationNoteHash.reset();
    m_snapshot.reset();
    m_revisionSource.reset();
    ++m_authorInputRevision;
    notify(true);
    run(QStringLiteral("compose_again"));
}

// ---- restore and redo ----

void WorkspaceController::restoreOrRedo()
{
    const bool redo = m_restored;
    if (redo ? !canRedo() : !canRestore())
        return;
    finish(redo ? QStringLiteral("redo") : QStringLiteral("restore"));
    RestoreSnapshot &snapshot = *m_snapshot;
    QList<LaneResult> swappedOut = std::exchange(m_lanes, snapshot.lanes);
    snapshot.lanes = anyLaneSucceeded(swappedOut) ? std::move(swappedOut) : QList<LaneResult>();
    std::swap(m_committedAuthorInput, snapshot.authorInput);
    std::swap(m_revisionSource, snapshot.revisionSource);
    std::swap(m_inputHashAtGuidance, snapshot.inputHashAtGuidance);
    m_restored = !m_restored;
    ++m_authorInputRevision;
    m_status = {};
    notify(true);
}

// ---- small operations ----

void WorkspaceController::setEvaluationNote(const QString &text)
{
    m_evaluationNote = text;
    m_evaluationNoteHash = text.isEmpty() ? std::nullopt
                                          : std::optional<QString>(sha256Hex(m_input.trimmed()));
    notify(false);
}

void WorkspaceController::toggleDoNotLog()
{
    m_doNotLog = !m_doNotLog;
    notify(false);
}

void WorkspaceController::setRating(const QString &laneId, const QString &rating)
{
    LaneResult *lane = findLane(laneId);
    if (!lane || lane->rating == rating)
        return;
    lane->rating = rating;
    Q_EMIT laneChanged(laneId);
    notify(false);
}

void WorkspaceController::setShownText(const QString &laneId, const QString &text)
{
    LaneResult *lane = findLane(laneId);
    // Only a finished, usable result may be edited; a streaming lane still owns its text.
    if (!lane || !laneSucceeded(*lane) || lane->shownText == text)
        return;
    lane->shownText = text;
    Q_EMIT laneChanged(laneId);
    notify(false);
}

void WorkspaceController::setAppliedLane(const QString &laneId)
{
    if (m_request && laneResult(laneId) && laneResult(laneId)->requestId == m_request->requestId)
        m_request->appliedLane = laneId;
}

// ---- writing tools ----

void WorkspaceController::openWritingTools()
{
    if (!m_pendingAuthorInput)
        m_pendingAuthorInput = m_committedAuthorInput;
    m_writingToolsOpen = true;
    stopTimers();
}

void WorkspaceController::updatePendingAuthorInput(const AuthorInput &pending)
{
    const AuthorInput previous = m_pendingAuthorInput.value_or(m_committedAuthorInput);
    const bool wasOpen = m_writingToolsOpen;
    const bool wasRunning = laneRunning();
    openWritingTools();
    m_pendingAuthorInput = pending;
    if (wasRunning) {
        finish(QStringLiteral("rerun"), false);
        m_lastRunText.clear();
    }
    notify(!(wasOpen && !wasRunning && sameAnchors(pending, previous)));
}

void WorkspaceController::applyGuidance(AuthorInput authorInput)
{
    m_pendingAuthorInput.reset();
    m_writingToolsOpen = false;
    m_snapshot.reset();
    if (!laneRunning() && anyLaneSucceeded(m_lanes) && matchesLastRun()) {
        m_snapshot = RestoreSnapshot { m_lanes, m_committedAuthorInput, m_revisionSource,
            m_inputHashAtGuidance, m_input, currentKey() };
        m_restored = false;
    }
    finish(QStringLiteral("guidance"));
    m_committedAuthorInput = std::move(authorInput);
    if (m_committedAuthorInput.isEmpty())
        m_revisionSource.reset();
    m_inputHashAtGuidance = sha256Hex(m_input.trimmed());
    notify(true);
    run(QStringLiteral("guidance"));
}

bool WorkspaceController::clearGuidance(bool panelComposing)
{
    if (m_composing || panelComposing
        || m_pendingAuthorInput.value_or(m_committedAuthorInput).isEmpty())
        return false;
    applyGuidance({});
    return true;
}

QString statusText(const StatusLine &status)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("Velkarion", text); };
    switch (status.kind) {
    case WorkspaceStatus::None:
        return {};
    case WorkspaceStatus::Unverified:
        return tr("Unverified tone, language, or target");
    case WorkspaceStatus::TruncatedCapture:
        return tr("Only part of the source text was captured. Copy the result and paste it manually.");
    case WorkspaceStatus::ExcludedApp:
        return tr("Excluded app");
    case WorkspaceStatus::CouldNotSave:
        return tr("Could not save") + QStringLiteral(": ") + status.detail;
    case WorkspaceStatus::ClipboardCapture:
        return status.detail.isEmpty()
            ? tr("Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.")
            : tr("Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.")
                  .arg(status.detail);
    }
    return {};
}

} // namespace velkarion::pipeline
