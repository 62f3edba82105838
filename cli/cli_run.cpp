/*
 * Carries out a parsed command and gives its exit status. Setup and records have short paths of
 * their own; the other commands share a Session, which runSession fills in order: settings, server
 * supervisor, workspace, then the request. From there signals drive the output: each lane change
 * prints what is ready, and the session's latch opens when the lanes are done, the time is up or
 * the user interrupts. runSession waits on that latch, reports, ends the request and stops the
 * servers before it returns. Results go to standard output and messages to standard error, so that
 * the output can be piped.
 */
#include "cli_run.h"
#include "records_summary.h"
#include "cli_setup.h"
#include "streamed_text.h"
#include "terminal_text.h"

#include "core/app_config.h"
#include "core/app_preferences.h"
#include "core/data_folder.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/latch.h"
#include "core/lifecycle.h"
#include "core/termination_watcher.h"
#include "engines/engine.h"
#include "engines/engine_for.h"
#include "engines/lane_status.h"
#include "engines/server_supervisor.h"
#include "l10n/catalog.h"
#include "pipeline/author_input.h"
#include "pipeline/languages.h"
#include "pipeline/output_cleanup.h"
#include "pipeline/output_target.h"
#include "pipeline/rating_report.h"
#include "pipeline/request_store.h"
#include "pipeline/target_conversion.h"
#include "pipeline/workspace_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace velkarion::cli {

namespace {

using pipeline::LaneResult;
using pipeline::WorkspaceController;

// Whether text goes to a terminal that must be kept from being steered by it; --json and
// pipes get the text as it is.
bool safeOut = false;
// Decided apart from safeOut, since either stream may be redirected without the other, and --json
// concerns standard output alone.
bool safeErr = false;

// Flushed after each write, so that streamed pieces show at once even when standard output is a
// pipe, which the C library would otherwise buffer in blocks.
void writeOut(const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray bytes = (safeOut ? terminalSafe(text) : text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Adds the line end itself, after the text has been made fit for the terminal, so callers pass a
// message without one.
void writeErr(const QString &text)
{
    const QByteArray bytes = ((safeErr ? terminalSafe(text) : text) + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The context and the whole joined string form the key of the translation, so a change of wording
// here loses the translated text. The lookup happens at the call, which must therefore come after
// the interface language is installed.
QString loadingMessage()
{
    return QCoreApplication::translate("Velkarion",
        "The AI model is loading. Startup can take about 30 seconds when the app is opened. Once "
        "ready, later requests will be faster.");
}

// For the status listing. The port shown is that of the lane passed in, so the caller chooses
// between the configured lane and the one actually in use.
QString engineDescription(const core::Lane &lane)
{
    const core::EngineSpec &engine = lane.engine;
    const QString kind = core::engineKindName(engine.kind);
    switch (engine.kind) {
    case core::EngineKind::LlamaServer:
        return QStringLiteral("%1 %2 (port %3)").arg(kind, engine.modelPath).arg(engine.port);
    case core::EngineKind::OpenAiCompatible:
        // Trimmed because a lane may name no model, which would leave a space at the end.
        return QStringLiteral("%1 %2 %3").arg(kind, engine.baseUrl, engine.model).trimmed();
    case core::EngineKind::System:
        break;
    }
    return kind;
}

// Statuses travel as raw text and are worded for people here. A lane without a status is passed on
// as an empty optional.
QString shownStatus(const std::optional<QString> &status)
{
    return engines::laneStatusText(engines::LaneStatus::fromText(status));
}

// The one test of success, behind both the exit status and the final text. A truncated result
// still counts; a refusal does not, even though it carries no error.
bool laneSucceeded(const LaneResult &lane)
{
    return lane.done && !lane.result.error && !lane.result.refused;
}

// An absent value becomes JSON null, which keeps it apart from an empty string.
core::Json optionalJson(const std::optional<QString> &value)
{
    return value ? core::Json(value->toStdString()) : core::Json();
}

// Everything one run owns. Lives on the heap until the run ends, so that signal handlers never
// see a dead frame.
struct Session
{
    Options options;
    QString input;
    bool interrupted = false;
    bool timedOut = false;
    // Opened once, by whichever comes first: the last lane, the time limit or an interruption.
    // runSession waits on it before it winds up.
    core::Latch finished;

    // The configuration the supervisor is built from. The workspace gets an altered copy, and the
    // status command replaces this one with a copy that starts no servers.
    core::AppConfig config;
    std::unique_ptr<engines::ServerSupervisor> supervisor;
    pipeline::NullEventSink sink;
    // Before the workspace, which hands it the run's record when `record` is on.
    std::unique_ptr<pipeline::RequestStore> records;
    // The workspace saves its choices as it goes; here they land in a folder thrown away at the
    // end, so a run from the terminal never changes what the window restores.
    QTemporaryDir scratch;
    // Declared after the supervisor, the record store and the scratch folder. Members are
    // destroyed in reverse order, so the workspace goes before the things it was built with.
    std::unique_ptr<WorkspaceController> workspace;
    // Set with the first wait message. Until then status changes are not printed, so a run against
    // servers already up stays quiet.
    bool loadingShown = false;
    // The last status seen of each model tag, so that a repeated signal prints nothing.
    QHash<QString, QString> shownStatuses;

    // True from the first request on. The record, target and format below mean nothing before
    // that, which is why printing and the test for completion wait for it.
    bool requestSeen = false;
    core::Json record;
    pipeline::OutputTarget target = pipeline::kDefaultTarget;
    pipeline::RenderFormat format = pipeline::kInitialRenderFormat;

    // Streaming state, by display position.
    qsizetype current = 0;
    // What has been written of each lane, by lane id. The final text is compared with it to print
    // just the part still lacking.
    QHash<QString, QString> printed;
    // Made when a lane first streams, because they need the format and target that are known once
    // the request has started.
    QHash<QString, StreamedText> streams;
    QHash<QString, bool> headed;

    // May be called repeatedly: several paths can end the same run, and the latch is opened by the
    // first alone.
    void finish()
    {
        if (!finished.isOpen())
            finished.open();
    }

    // What can be stopped depends on how far the run has come: the request if there is a
    // workspace, the servers if there is just a supervisor, as in a status probe. Before either
    // exists the flag alone is left, and runSession looks at it after loading the settings. A
    // second request does nothing.
    void interrupt()
    {
        if (interrupted)
            return;
        // Set before the cancellation, so that whatever it sets off already sees an interrupted
        // run and does not report the cancelled lanes as failures.
        interrupted = true;
        if (workspace)
            workspace->cancel();
        else if (supervisor)
            supervisor->stopAll();
        finish();
    }

    // Needs the workspace to exist, as do the methods below that read its lanes.
    bool multiple() const { return workspace->laneResults().size() > 1; }

    // Blind results are named by their shuffled display position, not the configured order.
    QString displayName(const LaneResult &lane) const
    {
        if (!config.blind)
            return lane.lane.modelTag;
        // The position is looked up by lane id and counted from 1: the lane at index 2 is "Model
        // 3".
        const auto &lanes = workspace->laneResults();
        qsizetype position = 0;
        while (position < lanes.size() && lanes[position].laneId != lane.laneId)
            ++position;
        return QCoreApplication::translate("Velkarion", "Model") + QLatin1Char(' ')
            + QString::number(position + 1);
    }

    // Empty for a lane that failed, was refused or is not done, so partial text never passes for a
    // result.
    QString finalText(const LaneResult &lane) const
    {
        if (!laneSucceeded(lane))
            return {};
        // Converted from the lane's whole text, with the same format and target as the streamed
        // pieces, so that the two can be compared.
        return pipeline::convertForTarget(lane.shownText, format, target);
    }

    // The lane's failure as the window's card says it.
    void reportError(const LaneResult &lane) const
    {
        // A cancellation that this run brought about by Ctrl+C or by its time limit is announced
        // once for the run. Any other cancelled lane is reported like a failure.
        const engines::GenerationResult &result = lane.result;
        if (result.error && *result.error == QLatin1String(engines::kCancelledError)
            && (interrupted || timedOut))
            return;
        QString message = engines::failureMessage(result);
        if (message.isEmpty())
            return;
        // A lane that cannot serve names its tag already.
        const QString name = displayName(lane);
        // With several lanes the message needs a name in front; the test keeps it from becoming
        // "name: name: message".
        if (multiple() && !message.startsWith(name + QStringLiteral(": ")))
            message = name + QStringLiteral(": ") + message;
        writeErr(message);
    }

    // Prints what can be printed: lanes in display order, each as a block once the ones
    // before it are complete.
    void showProgress()
    {
        // JSON is printed in one piece at the end, so nothing may reach standard output before it.
        // Before the request has started, format and target are not known.
        if (options.json || !requestSeen)
            return;
        const QList<LaneResult> &lanes = workspace->laneResults();
        // current moves past finished lanes alone. If the second lane finishes first, nothing of
        // it is printed; once the first is done, the same loop goes on and prints the second in
        // full.
        while (current < lanes.size()) {
            const LaneResult &lane = lanes[current];
            // Leaves before the heading, so that without streaming a heading appears together with
            // its result.
            if (!lane.done && !options.stream)
                return;
            // A reference into the hash. It holds to the end of this pass because nothing else is
            // inserted into printed meanwhile.
            QString &shown = printed[lane.laneId];
            // Printed once per lane, although this method runs again at every change. A blank line
            // separates it from the block before.
            if (multiple() && !headed.value(lane.laneId)) {
                headed[lane.laneId] = true;
                writeOut((current > 0 ? QStringLiteral("\n") : QString())
                    + QStringLiteral("[%1]\n").arg(displayName(lane)));
            }
            if (!lane.done) {
                auto stream = streams.find(lane.laneId);
                if (stream == streams.end())
                    stream = streams.insert(lane.laneId, StreamedText(format, target));
                // The stream is handed the lane's text as it stands and gives back what can be
                // printed now. That is added to shown, which must match the output exactly for the
                // comparison at the end.
                const QString settled = stream->advance(lane.shownText);
                writeOut(settled);
                shown += settled;
                // Lanes further down must wait, or their text would be mixed into this block.
                return;
            }
            // The lane is done. With "Hello wor" printed and the final text "Hello world", just
            // "ld" follows; if the final text is "Hi world", it follows whole on a new line. If
            // nothing was streamed, shown is empty and the whole text is printed.
            const QString text = finalText(lane);
            if (!text.isEmpty()) {
                // Cleanup can change what streamed already; the final text then follows whole.
                const QString rest = text.startsWith(shown) ? text.mid(shown.size())
                                                            : QStringLiteral("\n") + text;
                writeOut(rest);
                // The block ends with a line break, but the text's own is not doubled.
                if (!text.endsWith(QLatin1Char('\n')))
                    writeOut(QStringLiteral("\n"));
            } else if (!shown.isEmpty()) {
                // The lane streamed something and then failed: its unfinished line is ended before
                // what comes next.
                writeOut(QStringLiteral("\n"));
            }
            reportError(lane);
            // Moving on after a failure as well lets the next lane print and keeps the error from
            // being reported twice.
            ++current;
        }
    }

    // Without the test for a request, a list of lanes that is still empty would count as complete
    // and end the run before it began.
    bool allDone() const
    {
        if (!requestSeen)
            return false;
        for (const LaneResult &lane : workspace->laneResults()) {
            if (!lane.done)
                return false;
        }
        return true;
    }

    // Lanes come in display order, with the name shown to the user beside the real model tag, so
    // blind results can still be told apart. Failed lanes are included, with an empty text and
    // their error.
    core::Json resultJson() const
    {
        core::Json lanes = core::Json::array();
        for (const LaneResult &lane : workspace->laneResults()) {
            const engines::GenerationResult &result = lane.result;
            core::Json entry = core::Json::object();
            entry["lane"] = lane.laneId.toStdString();
            entry["name"] = displayName(lane).toStdString();
            entry["model_tag"] = lane.lane.modelTag.toStdString();
            entry["text"] = finalText(lane).toStdString();
            entry["error"] = optionalJson(result.error);
            entry["finish_reason"] = optionalJson(result.finishReason);
            entry["refused"] = result.refused;
            entry["refusal_reason"] = optionalJson(result.refusalReason);
            entry["truncated"] = result.truncated;
            entry["layout_status"] = optionalJson(result.layoutStatus);
            core::Json missing = core::Json::array();
            for (const QString &term : result.missingTerms)
                missing.push_back(term.toStdString());
            entry["missing_terms"] = missing;
            // Null when no first token was timed, which a 0 would hide.
            entry["first_token_ms"]
                = result.firstTokenMs ? core::Json(*result.firstTokenMs) : core::Json();
            entry["total_ms"] = result.totalMs;
            entry["attempts"] = result.attempts;
            entry["segments"] = result.segments;
            entry["corrections"] = result.corrections;
            lanes.push_back(entry);
        }
        core::Json out = core::Json::object();
        // The record as it was when the request started.
        out["request"] = record;
        out["lanes"] = lanes;
        return out;
    }
};

// The window's preferences, read without the repairs start-up makes: a damaged file is left
// exactly as it is and this run uses the defaults.
core::Json readPreferences(const core::DataFolder &folder)
{
    // Stays empty if the file cannot be read or is not valid UTF-8, and both cases then end in the
    // message below. Just IoError is caught here; other exceptions go on to the caller.
    std::optional<core::Json> value;
    try {
        const std::optional<QByteArray> bytes = core::DataFolder::readFileNow(folder.preferencesPath());
        // No file is the normal state before any choice was saved, so it gives the defaults
        // without a message.
        if (!bytes)
            return core::Json::object();
        if (core::isValidUtf8(*bytes))
            value = core::decodeJson(*bytes);
    } catch (const core::IoError &) {
    }
    // Valid JSON that is not an object, such as a list, is treated as damage too.
    if (value && value->is_object())
        return std::move(*value);
    writeErr(QStringLiteral("%1 could not be read; this run uses the default choices.")
                 .arg(folder.preferencesPath()));
    return core::Json::object();
}

// Gathers --term, --request and --note into the form the workspace takes. With none of them given
// the result is empty, and the caller then starts a plain run.
pipeline::AuthorInput authorInputFor(const Options &options, const QString &input)
{
    pipeline::AuthorInput authorInput;
    authorInput.protectedTerms = options.terms;
    authorInput.editingRequest = options.editingRequest;
    int number = 0;
    for (const NoteOption &note : options.notes) {
        pipeline::AuthorNote authorNote;
        // Numbered in the order given, notes on the whole text included: note-1, note-2 and so on.
        authorNote.id = QStringLiteral("note-%1").arg(++number);
        authorNote.meaning = note.meaning;
        if (!note.passage.isEmpty()) {
            authorNote.spanText = note.passage;
            // The first occurrence is meant: in "the bank by the bank" the passage "bank" starts
            // at 4. checkInput refuses a passage that is not in the text; without that check the
            // start would be -1.
            authorNote.start = int(input.indexOf(note.passage));
        }
        authorInput.authorNotes.append(authorNote);
    }
    return authorInput;
}

// Expects a supervisor that has finished probing, since the statuses are read from it. Each lane
// takes two lines, its status and then its engine.
void printStatus(const Session &session)
{
    const auto &lanes = session.config.lanes;
    for (qsizetype i = 0; i < lanes.size(); ++i) {
        const core::Lane &lane = lanes[i];
        QString line = engines::laneDisplayName(session.config, lane);
        // The display name alone would not tell which model is meant when results are blind, so
        // the tag is added.
        if (session.config.blind)
            line += QStringLiteral(" (") + lane.modelTag + QLatin1Char(')');
        const std::optional<QString> status = session.supervisor->statusOf(lane.modelTag);
        line += QStringLiteral(": ") + shownStatus(status);
        // A moved port matters only for a server that answers there.
        const bool serving = status && engines::ServerSupervisor::isReadyStatus(*status);
        line += QStringLiteral("\n  engine: ")
            + engineDescription(serving ? session.supervisor->effectiveLane(lane) : lane);
        writeOut(line + QLatin1Char('\n'));
    }
    if (lanes.isEmpty())
        writeOut(QStringLiteral("No lanes are configured.\n"));
}

// The pointer must stay valid until the task ends; runCommand owns the session and awaits the
// task. After a wait that an interruption can cut short, the interrupted flag is looked at before
// going on.
QCoro::Task<int> runSession(Session *session)
{
    const Options &options = session->options;

    std::optional<core::DataFolder> folder;
    core::AppPreferences preferences;
    // The exception is carried out of the handler, so that an interruption during loading is
    // looked at first and wins over the error it may have caused.
    std::exception_ptr failure;
    // The settings file a failure is about, named after the error.
    QString settingsPath;
    // settingsPath is moved along just before each file is used, so that a failure names the right
    // one. If the data folder itself cannot be opened it is still empty, and the error is printed
    // alone.
    try {
        folder = core::DataFolder::open();
        settingsPath = folder->configPath();
        // With one key shared in the data folder, the servers the window or another run started
        // are ours to use (and to leave running), and ours are theirs.
        engines::shareServerKey(*folder);
        settingsPath = folder->preferencesPath();
        preferences = core::AppPreferences(readPreferences(*folder));
        // Done while settingsPath still names the preferences, so that a complaint about a value's
        // type points to that file.
        preferences.checkTypes();
        settingsPath = folder->configPath();
        // Messages shared with the window come in the window's language.
        l10n::installUiLanguage(preferences.uiLanguage().value_or(core::systemLanguageTag()));
        const core::AppConfig config = co_await core::loadConfig(*folder);
        // Model files found in the model storage are put in place before the supervisor is built,
        // so that status and runs see the same paths.
        session->config = withStoredModels(config);
    } catch (...) {
        failure = std::current_exception();
    }
    // With neither workspace nor supervisor yet, an interruption so far has done no more than set
    // the flag, and nothing needs to be stopped.
    if (session->interrupted)
        co_return kExitInterrupted;
    if (failure) {
        writeErr(core::errorText(failure));
        if (!settingsPath.isEmpty())
            writeErr(settingsPath);
        co_return kExitSetup;
    }

    if (options.command == Command::Status) {
        // Looking never starts anything: a local lane shows as connected when a server
        // answers on its port and as stopped otherwise.
        core::AppConfig probeConfig = session->config;
        probeConfig.autoStartServers = false;
        // Stored back into the session because both the supervisor and printStatus read the
        // configuration from there.
        session->config = probeConfig;
        session->supervisor = std::make_unique<engines::ServerSupervisor>(
            session->config, folder->logsPath());
        // Awaited, unlike in a run, because the listing needs the outcome of the probe.
        co_await session->supervisor->startAll();
        // The interruption has already asked the supervisor to stop, so there is nothing left to
        // do here.
        if (session->interrupted)
            co_return kExitInterrupted;
        printStatus(*session);
        co_await session->supervisor->stopAll();
        const QString readiness = co_await readinessReport(*folder, session->config);
        writeOut(readiness);
        co_return kExitSuccess;
    }

    // Comes after the status command, which can report an empty list of lanes; a request cannot do
    // without one.
    if (session->config.lanes.isEmpty()) {
        writeErr(QStringLiteral("No lanes are configured in %1").arg(folder->configPath()));
        co_return kExitSetup;
    }
    if (!session->scratch.isValid()) {
        writeErr(QStringLiteral("Could not create a temporary folder: ")
            + session->scratch.errorString());
        co_return kExitSetup;
    }

    // The scale belongs to a language, so this check has to wait for the preferences: without
    // --lang the language is the last one used, restored from among the chosen output languages.
    // It comes before the supervisor is made, so that a wrong number starts no server.
    if (options.toneLevel) {
        const pipeline::OutputLanguage language = options.language
            ? pipeline::languageByCode(*options.language)
            : pipeline::restoreLanguage(preferences.lastLang(),
                pipeline::chosenOutputLanguages(preferences.outputLanguages()));
        const auto scaleSize = pipeline::toneScale(language).size();
        if (*options.toneLevel > scaleSize) {
            writeErr(QStringLiteral("velkarion-cli: --tone is 1 to %1 for %2")
                         .arg(scaleSize)
                         .arg(language.englishName));
            co_return kExitUsage;
        }
    }

    // Requests run when asked to, never on a typing pause.
    core::AppConfig runConfig = session->config;
    runConfig.autoRunMs = 0;
    session->supervisor
        = std::make_unique<engines::ServerSupervisor>(session->config, folder->logsPath());
    // Starts from the window's preferences but writes to the scratch folder, so the last choices
    // apply here without being changed.
    session->workspace = std::make_unique<WorkspaceController>(runConfig,
        core::DataFolder::openAt(session->scratch.path()), preferences,
        engines::engineFactory(*session->supervisor, session->config), session->sink);
    WorkspaceController &workspace = *session->workspace;
    // Records go to the real records folder and not to the scratch one, so they outlive the run.
    // The folder is worked out as in runRecordsCommand, which reads them.
    session->records = std::make_unique<pipeline::RequestStore>(
        pipeline::recordsFolder(session->config.dataRepo, folder->root()),
        core::AppLog::openLog(folder->logsPath()));
    workspace.setRequestStore(session->records.get());

    // The choices are made before the input is set and the request started, so that the one
    // request already carries them.
    if (options.command == Command::Compose)
        workspace.setTask(pipeline::WritingTask::Compose);
    // Set before the tone level, which was checked against the scale of this language.
    if (options.language)
        workspace.setLanguage(*options.language);
    if (options.target)
        workspace.setTarget(pipeline::parseTarget(*options.target));
    if (options.toneLevel)
        workspace.setToneLevel(*options.toneLevel);

    QObject::connect(session->supervisor.get(), &engines::ServerSupervisor::statusChanged,
        session->supervisor.get(), [session](const QString &tag, const QString &status) {
            // Once the run is over, the servers being stopped change status as well; those changes
            // are not worth a line.
            if (session->interrupted || session->finished.isOpen()
                || session->shownStatuses.value(tag) == status)
                return;
            // Remembered even when it is not printed below.
            session->shownStatuses.insert(tag, status);
            const auto &lanes = session->config.lanes;
            qsizetype position = -1;
            for (qsizetype i = 0; i < lanes.size(); ++i) {
                if (lanes[i].modelTag == tag)
                    position = i;
            }
            // Just local servers have a start-up to follow; for other engines, or a tag that no
            // lane has, nothing is printed.
            if (position < 0 || lanes[position].engine.kind != core::EngineKind::LlamaServer)
                return;
            if (session->loadingShown)
                writeErr(engines::laneDisplayName(session->config, lanes[position])
                    + QStringLiteral(": ") + shownStatus(status));
        });
    // Only a model that is really loading is worth the wait message; a server found running is not.
    QObject::connect(session->supervisor.get(), &engines::ServerSupervisor::loadingStarted,
        session->supervisor.get(), [session](const QString &tag) {
            if (session->interrupted || session->finished.isOpen())
                return;
            // One wait message serves the whole run, however many models load.
            if (!session->loadingShown) {
                session->loadingShown = true;
                writeErr(loadingMessage());
            }
            // The status is printed here too, because the handler above stays silent until
            // loadingShown is set and may have passed over this model's change.
            for (const core::Lane &lane : session->config.lanes) {
                if (lane.modelTag == tag)
                    writeErr(engines::laneDisplayName(session->config, lane) + QStringLiteral(": ")
                        + shownStatus(session->supervisor->statusOf(tag)));
            }
        });
    QObject::connect(&workspace, &WorkspaceController::requestStarted, &workspace,
        [session](const QString &, const QString &) {
            const auto &request = session->workspace->currentRequest();
            // Just the first request counts: its record, target and format describe the whole run,
            // and a later one must not replace them halfway through the output.
            if (!request || session->requestSeen)
                return;
            session->requestSeen = true;
            session->record = request->record;
            session->target = request->target;
            // --format wins; otherwise the request's own format applies.
            session->format = session->options.format.value_or(request->renderFormat);
            // What the window's status line says about this request.
            const QString status = session->workspace->statusMessage();
            if (!status.isEmpty() && !session->options.json)
                writeErr(status);
        });
    QObject::connect(&workspace, &WorkspaceController::laneChanged, &workspace,
        [session](const QString &) {
            // Prints first and then tests for the end, so the last lane's text is out before the
            // latch opens.
            session->showProgress();
            if (session->allDone())
                session->finish();
        });

    QTimer limit;
    limit.setSingleShot(true);
    if (options.timeoutSeconds) {
        // The flag is set before the cancellation, so that cancelled lanes are not reported one by
        // one. The latch is then opened directly, so the limit holds even if a lane is slow to
        // react.
        QObject::connect(&limit, &QTimer::timeout, &workspace, [session] {
            if (session->finished.isOpen())
                return;
            session->timedOut = true;
            session->workspace->cancel();
            session->finish();
        });
        limit.start(std::chrono::seconds(*options.timeoutSeconds));
    }

    // Servers load in the background while the request waits for its lanes, as in the window.
    session->supervisor->startAll();

    // The input must be in place before either start below. Notes, terms or an editing request go
    // through applyGuidance, which takes the place of the plain run.
    workspace.setInput(session->input);
    const pipeline::AuthorInput authorInput = authorInputFor(options, session->input);
    if (authorInput.isEmpty())
        workspace.run(QStringLiteral("cli"));
    else
        workspace.applyGuidance(authorInput);
    // Catches lanes that already had something to show when the start returned.
    session->showProgress();
    // Relies on requestStarted being emitted within the start above. If it was not, there is no
    // request, no lane would ever change and the wait below would never end, so the run stops the
    // servers and leaves.
    if (!session->requestSeen) {
        writeErr(QStringLiteral("velkarion-cli: there is nothing to send"));
        co_await session->supervisor->stopAll();
        co_return kExitUsage;
    }
    // Lanes may all be done by now, with no further change to come that would open the latch.
    if (session->allDone())
        session->finish();

    co_await session->finished.wait();
    // The limit covers the request and not the winding up, so it must not fire while the servers
    // stop.
    limit.stop();

    // One lane with a result is enough for success, whatever became of the others.
    int status = kExitAllLanesFailed;
    for (const LaneResult &lane : workspace.laneResults()) {
        if (laneSucceeded(lane))
            status = kExitSuccess;
    }
    // Printed after a time-out too, with whatever the lanes hold by then. Errors appear in the
    // object and also on standard error. After an interruption no results are printed.
    if (options.json && !session->interrupted) {
        writeOut(QString::fromStdString(session->resultJson().dump(2)) + QLatin1Char('\n'));
        for (const LaneResult &lane : workspace.laneResults())
            session->reportError(lane);
    } else if (!session->interrupted) {
        // A last pass for what changed since the latest signal, such as lanes ended by the time
        // limit.
        session->showProgress();
    }
    if (session->timedOut)
        writeErr(*options.timeoutSeconds == 1
                ? QStringLiteral("Timed out after 1 second.")
                : QStringLiteral("Timed out after %1 seconds.").arg(*options.timeoutSeconds));

    // In this order, as when the window quits: the request ends, then the servers this run
    // started stop (a server found running is not ours and stays).
    workspace.finish(QStringLiteral("close"));
    co_await session->supervisor->stopAll();
    // Comes after the request has been ended, which may still add to the records, and before the
    // session that owns the store is destroyed.
    co_await session->records->drain();

    // Looked at again, because Ctrl+C may also arrive while the servers are being stopped.
    if (session->interrupted)
        co_return kExitInterrupted;
    // A time-out gives status 1 even if a lane had finished: with two lanes and one result in
    // time, the result is printed and the status is still 1.
    co_return session->timedOut ? kExitAllLanesFailed : status;
}

} // namespace

// Loads the same settings as a run but makes no session: runSetup does the work, and its status is
// passed on. Preferences are read just for the language of the messages.
static QCoro::Task<int> runSetupCommand()
{
    // Optional, so that the error below can tell whether the folder was opened and there is a path
    // to name.
    std::optional<core::DataFolder> folder;
    core::AppConfig config;
    std::exception_ptr failure;
    try {
        folder = core::DataFolder::open();
        const core::Json stored = readPreferences(*folder);
        const core::AppPreferences preferences(stored);
        l10n::installUiLanguage(preferences.uiLanguage().value_or(core::systemLanguageTag()));
        const core::AppConfig loaded = co_await core::loadConfig(*folder);
        config = loaded;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        writeErr(core::errorText(failure));
        if (folder)
            writeErr(folder->configPath());
        co_return kExitSetup;
    }
    const int status = co_await runSetup(*folder, config);
    co_return status;
}

// Reads what earlier requests left and starts no engine. Options are taken by value, because the
// coroutine still needs them after it has waited for the configuration.
static QCoro::Task<int> runRecordsCommand(Options options)
{
    std::optional<core::DataFolder> folder;
    std::optional<RecordsSummary> summary;
    std::exception_ptr failure;
    try {
        folder = core::DataFolder::open();
        const core::AppConfig config = co_await core::loadConfig(*folder);
        summary = summarizeRecords(pipeline::recordsFolder(config.dataRepo, folder->root()),
            options.since);
        // The hint appears when recording is off and nothing was found, not even a damaged line,
        // since old records remain readable after recording is turned off. It goes to standard
        // error, which keeps the JSON intact.
        if (!config.record && summary->requests == 0 && summary->damagedLines == 0)
            writeErr(QStringLiteral("Request records are kept only when %1 has \"record\": true.")
                         .arg(folder->configPath()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        writeErr(core::errorText(failure));
        co_return kExitSetup;
    }
    // A terminal gets the table; a pipe or a file gets what a program reads.
    if (options.json || !isTerminal(stdout)) {
        writeOut(QString::fromUtf8(core::encodeJsonFile(recordsJson(*summary))) + QLatin1Char('\n'));
    } else {
        safeOut = true;
        writeOut(recordsTable(*summary));
    }
    co_return kExitSuccess;
}

// Gives the message to show, or an empty string when the input will do. These checks need the text
// itself, which may come from standard input, so the option parser cannot make them.
QString checkInput(const Options &options, const QString &input)
{
    if (options.command == Command::Rewrite && input.trimmed().isEmpty())
        return QStringLiteral("there is no text to rewrite: give TEXT or standard input");
    // Composing can work from an editing request alone, so it fails only when both are blank.
    if (options.command == Command::Compose && input.trimmed().isEmpty()
        && options.editingRequest.trimmed().isEmpty())
        return QStringLiteral("there is nothing to compose from: give TEXT, standard input or --request");
    for (const NoteOption &note : options.notes) {
        // authorInputFor relies on this to find where the passage starts. The comparison is exact,
        // including upper and lower case.
        if (!note.passage.isEmpty() && !input.contains(note.passage))
            return QStringLiteral("the passage \"%1\" of --note is not in the text").arg(note.passage);
    }
    return {};
}

// Takes both arguments by value and moves them into the session, so the caller's objects need not
// live as long as the task.
QCoro::Task<int> runCommand(Options options, QString input)
{
    if (options.command == Command::Setup) {
        // Setup handles Ctrl+C itself: it pauses the download.
        const int status = co_await runSetupCommand();
        co_return status;
    }
    // Decided before anything is written by the commands below, since writeOut and writeErr read
    // these flags at each call.
    safeOut = !options.json && isTerminal(stdout);
    safeErr = isTerminal(stderr);
    if (options.command == Command::Records) {
        const int status = co_await runRecordsCommand(std::move(options));
        co_return status;
    }
    auto session = std::make_unique<Session>();
    session->options = std::move(options);
    session->input = std::move(input);
    Session *raw = session.get();
    // Declared after the session and so destroyed before it: the handler's raw pointer cannot be
    // used once the session is gone.
    core::TerminationWatcher termination;
    QObject::connect(&termination, &core::TerminationWatcher::terminationRequested,
        &termination, [raw] { raw->interrupt(); });
    const int status = co_await runSession(raw);
    // Written after runSession has returned, so the line appears when the servers this run started
    // have been dealt with.
    if (raw->interrupted)
        writeErr(QStringLiteral("Interrupted."));
    // An interruption decides the status whatever runSession returned, even if it came in the last
    // moments of the run.
    co_return raw->interrupted ? kExitInterrupted : status;
}

} // namespace velkarion::cli
