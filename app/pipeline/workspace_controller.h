#pragma once

#include "core/app_config.h"
#include "core/app_preferences.h"
#include "core/data_folder.h"
#include "engines/cancel_token.h"
#include "engines/engine.h"
#include "engines/engine_for.h"
#include "pipeline/author_input.h"
#include "pipeline/languages.h"
#include "pipeline/output_target.h"
#include "pipeline/prompt_builder.h"
#include "pipeline/rating_report.h"
#include "pipeline/request_record.h"
#include "pipeline/request_store.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <random>

namespace velkarion::pipeline {

// The waits of the workspace that are not configured by the user (auto-run is `auto_run_ms` of
// the configuration). Tests shorten them.
struct WorkspaceTimings
{
    std::chrono::milliseconds toneDebounce { 350 };
};

// One configured lane's part of the current request.
struct LaneResult
{
    QString laneId; // "a" for the first configured lane, "b" for the second, …
    core::Lane lane;
    PromptBundle bundle;
    QString requestId;
    QString shownText; // grows while streaming, then the cleaned result
    QString rating = QString::fromLatin1(kRatingNone);
    bool done = false; // finished, failed or cancelled
    engines::GenerationResult result;
};

// The chosen draft a compose request revises, and where it came from.
struct RevisionSourceInfo
{
    QString text;
    QString originalIntent;
    QString sourceRequestId;
    QString sourceLane;
    bool inputIsRequest = true;
    bool operator==(const RevisionSourceInfo &) const = default;
};

// The request in flight; at most one exists. Its lane results are the controller's laneResults().
struct RewriteRequest
{
    QString requestId;
    QString trigger;
    QString text; // the input, trimmed
    WritingTask task = WritingTask::Rewrite;
    OutputLanguage language;
    int toneLevel = 1;
    OutputTarget target = kDefaultTarget;
    RenderFormat renderFormat = kInitialRenderFormat;
    AuthorInput authorInput; // effective
    std::optional<RevisionSourceInfo> revisionSource;
    CaptureInfo capture;
    RequestRecord record;
    int generation = 0;
    engines::CancelToken cancelToken;
    QElapsedTimer stopwatch;
    QString appliedLane; // the lane last copied or pasted
};

// What applying the writing tools replaced, so that the user can go back to it and forth again.
struct RestoreSnapshot
{
    QList<LaneResult> lanes;
    AuthorInput authorInput;
    std::optional<RevisionSourceInfo> revisionSource;
    std::optional<QString> inputHashAtGuidance;
    QString input;
    QString runKey;
};

// What the workspace's status line says; statusText() gives its words.
enum class WorkspaceStatus { None, Unverified, TruncatedCapture, ExcludedApp, CouldNotSave, ClipboardCapture };

struct StatusLine
{
    WorkspaceStatus kind = WorkspaceStatus::None;
    QString detail; // the error that could not be saved; the application of a clipboard capture
    bool operator==(const StatusLine &) const = default;
};

// The status line in the UI language installed last; the window and velkarion-cli both show it.
QString statusText(const StatusLine &status);

// The user's workspace: input, choices, writing tools, the lanes of the current request and the
// input history. Decides when a request runs, runs every lane through its engine at once and
// drops what a newer action made stale. Lives on the UI thread; every change ends with changed().
class WorkspaceController final : public QObject
{
    Q_OBJECT

public:
    // `preferences` are the stored ones, read at start; the controller restores its choices from
    // them and writes them back through `folder`. `engineFor` gives each lane its engine; `sink`
    // receives the ratings of ended requests and must outlive the controller.
    WorkspaceController(core::AppConfig config, core::DataFolder folder,
        core::AppPreferences preferences, engines::LaneEngineFactory engineFor, EventSink &sink,
        WorkspaceTimings timings = {}, QObject *parent = nullptr);
    ~WorkspaceController() override;

    // Input and requests.
    void setInput(const QString &text, bool composing = false);
    void run(const QString &trigger = QStringLiteral("edit"));
    void finish(const QString &reason, bool notify = true);
    void cancel();

    // Choices.
    void setLanguage(const QString &code);
    void setToneLevel(int level);
    void setTarget(OutputTarget target);
    void setTask(WritingTask task);
    // The output languages offered in the picker; "en" always comes first.
    void setChosenLanguages(const QStringList &codes);
    void setUiLanguage(const QString &code);
    void setAlwaysOnTop(bool onTop);
    void setThemeMode(const QString &mode);
    // Stores the preference `updates.enabled` and writes the preferences; throws when the write
    // fails.
    QCoro::Task<void> setUpdatesEnabled(bool enabled);

    // The configuration the workspace runs requests with, replaced after a settings save.
    void setConfig(core::AppConfig config);
    const core::AppConfig &config() const { return m_config; }
    // Empties the list of lane results (their servers restart) and redraws.
    void clearResults();

    // A capture from the global hotkey. `showWindow`, when set, is awaited before the request
    // starts (the desktop channel's show call). A capture that fell back to the clipboard is
    // shown with a notice and held: the clipboard may hold something never meant to be sent,
    // so nothing runs until the user asks (run()).
    QCoro::Task<void> captureArrived(CaptureInfo capture);
    void setShowWindow(std::function<QCoro::Task<void>()> showWindow);
    // Brings the window forward through `showWindow`, e.g. to show why a capture failed.
    QCoro::Task<void> showWindow();
    // True while a clipboard capture waits for the user: only run() with the "edit" trigger
    // (Ctrl+R, the run button) or another user command starts a request.
    bool captureHeld() const { return m_captureHeld; }

    void stepHistory(int delta);
    void refine(const QString &laneId);
    void composeAgain();
    void restoreOrRedo();
    void setEvaluationNote(const QString &text);
    void toggleDoNotLog();
    // The rating control of a lane: kRatingNone, kRatingUp or kRatingDown.
    void setRating(const QString &laneId, const QString &rating);
    // The user's edit of a finished lane's text; ignored for a lane that is running, failed or
    // was refused.
    void setShownText(const QString &laneId, const QString &text);
    // A lane of the current request was copied or pasted; its record names it.
    void setAppliedLane(const QString &laneId);
    // Where ended requests' records go when `record` is on; none keeps nothing. The store must
    // outlive the controller.
    void setRequestStore(RequestStore *store) { m_records = store; }

    // Writing tools.
    void openWritingTools();
    void updatePendingAuthorInput(const AuthorInput &pending);
    // Takes a copy: the argument may be the pending author input this drops.
    void applyGuidance(AuthorInput authorInput);
    // False when not allowed (composing, or nothing to clear). `panelComposing`: a field of the
    // notes panel is in an input-method composition.
    bool clearGuidance(bool panelComposing = false);

    // Queries.
    bool hasRunnableInput() const;
    bool canRun() const;
    bool canRestore() const;
    bool canRedo() const;
    bool canRefine(const QString &laneId) const;
    bool laneRunning() const;
    // task:language:tone:target, e.g. "rewrite:en:1:plain".
    QString currentKey() const;

    const QString &input() const { return m_input; }
    bool composing() const { return m_composing; }
    WritingTask task() const { return m_task; }
    const OutputLanguage &language() const { return m_language; }
    const QStringList &chosenLanguages() const { return m_chosenLanguages; }
    const std::optional<QString> &uiLanguage() const { return m_uiLanguage; }
    int toneLevel() const { return m_toneLevel; }
    OutputTarget target() const { return m_target; }
    const RenderFormat &renderFormat() const { return m_renderFormat; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    const QString &themeMode() const { return m_themeMode; }
    const AuthorInput &committedAuthorInput() const { return m_committedAuthorInput; }
    const std::optional<AuthorInput> &pendingAuthorInput() const { return m_pendingAuthorInput; }
    bool writingToolsOpen() const { return m_writingToolsOpen; }
    int authorInputRevision() const { return m_authorInputRevision; }
    const std::optional<RevisionSourceInfo> &revisionSource() const { return m_revisionSource; }
    const std::optional<QString> &inputHashAtGuidance() const { return m_inputHashAtGuidance; }
    const std::optional<RewriteRequest> &currentRequest() const { return m_request; }
    const QList<LaneResult> &laneResults() const { return m_lanes; }
    const LaneResult *laneResult(const QString &laneId) const;
    const QString &lastRunText() const { return m_lastRunText; }
    int generation() const { return m_generation; }
    int viewRevision() const { return m_viewRevision; }
    const StatusLine &status() const { return m_status; }
    QString statusMessage() const { return statusText(m_status); }
    const QString &evaluationNote() const { return m_evaluationNote; }
    bool doNotLog() const { return m_doNotLog; }
    const DocumentIdentifiers &identifiers() const { return m_identifiers; }
    const CaptureInfo &capture() const { return m_capture; }
    const QStringList &history() const { return m_history; }
    int historyPosition() const { return m_historyPosition; }
    const std::optional<RestoreSnapshot> &restoreSnapshot() const { return m_snapshot; }
    bool restored() const { return m_restored; }
    const core::AppPreferences &preferences() const { return m_preferences; }

Q_SIGNALS:
    // Any state change. A full refresh has incremented viewRevision() first.
    void changed();
    // A lane's shown text or state changed.
    void laneChanged(const QString &laneId);
    // A request started (its lanes are in laneResults()).
    void requestStarted(const QString &requestId, const QString &trigger);

private:
    static QCoro::Task<void> runLane(QPointer<WorkspaceController> controller, int generation,
        engines::CancelToken token, QString laneId, PromptBundle bundle, QString text,
        engines::LaneEngine engine);
    static QCoro::Task<void> writePreferences(
        QPointer<WorkspaceController> controller, core::DataFolder folder, core::Json map);

    void notify(bool fullRefresh);
    void stopTimers();
    bool isCurrent(int generation, const engines::CancelToken &token) const;
    void appendPiece(int generation, const engines::CancelToken &token, const QString &laneId,
        const QString &piece);
    void laneEnded(int generation, const engines::CancelToken &token, const QString &laneId,
        const engines::GenerationResult &result);
    LaneResult *findLane(const QString &laneId);
    void resetAuthorInput();
    void keepRecord(const RewriteRequest &ended);
    void addToHistory(const QString &text);
    void savePreferences();
    void saveFailed(const QString &error);
    bool laneSucceeded(const LaneResult &lane) const;
    bool anyLaneSucceeded(const QList<LaneResult> &lanes) const;
    bool matchesLastRun() const;
    QString currentIntent() const;
    bool inputIsRequest() const;

    core::AppConfig m_config;
    core::DataFolder m_folder;
    core::AppPreferences m_preferences;
    engines::LaneEngineFactory m_engineFor;
    EventSink &m_sink;
    RequestStore *m_records = nullptr;
    WorkspaceTimings m_timings;
    std::function<QCoro::Task<void>()> m_showWindow;
    std::mt19937 m_random;

    QString m_input;
    bool m_composing = false;
    WritingTask m_task = WritingTask::Rewrite;
    std::optional<QString> m_uiLanguage;
    OutputLanguage m_language;
    QStringList m_chosenLanguages;
    int m_toneLevel = 1;
    OutputTarget m_target = kDefaultTarget;
    RenderFormat m_renderFormat = kInitialRenderFormat;
    bool m_alwaysOnTop = false;
    QString m_themeMode = QStringLiteral("system");

    AuthorInput m_committedAuthorInput;
    std::optional<AuthorInput> m_pendingAuthorInput;
    bool m_writingToolsOpen = false;
    int m_authorInputRevision = 0;
    std::optional<RevisionSourceInfo> m_revisionSource;
    std::optional<QString> m_inputHashAtGuidance;

    std::optional<RewriteRequest> m_request;
    QList<LaneResult> m_lanes;
    QString m_lastRunText;
    QString m_lastRunKey;
    int m_generation = 0;
    int m_viewRevision = 0;
    StatusLine m_status;
    QString m_evaluationNote;
    std::optional<QString> m_evaluationNoteHash;
    bool m_doNotLog = false;
    DocumentIdentifiers m_identifiers;
    CaptureInfo m_capture;
    bool m_captureHeld = false;
    QStringList m_history;
    int m_historyPosition = -1;
    std::optional<RestoreSnapshot> m_snapshot;
    bool m_restored = false;

    QTimer m_autoRunTimer;
    QTimer m_toneTimer;
};

// The longest input history kept.
inline constexpr int kHistoryLimit = 50;

// Status texts of the workspace, as the message catalog has them.
inline constexpr char kUnverifiedStatus[] = "Unverified tone, language, or target";
inline constexpr char kTruncatedCaptureStatus[]
    = "Only part of the source text was captured. Copy the result and paste it manually.";
inline constexpr char kExcludedAppStatus[] = "Excluded app";
inline constexpr char kCouldNotSave[] = "Could not save";

} // namespace velkarion::pipeline
