/*
 * Runs a llama-server process for each local lane, publishes each lane's progress as a status text
 * and stops the processes again. startAll() goes through startLane(), which tries falling GPU
 * layer counts with attemptLocal() and checks other kinds of lane with attemptOther(). Lock files
 * let the processes of one data folder share a server instead of loading its model twice. Starts
 * are coroutines that carry a generation number: stopAll() raises m_generation, and a start that
 * finds its number outdated after a wait ends without publishing anything. onServerExit() handles
 * the end of a server, wanted or not.
 */
#include "engines/server_supervisor.h"

#include "core/errors.h"
#include "core/expand_home.h"
#include "core/file_ops.h"
#include "core/latch.h"
#include "engines/chat_completion_client.h"
#include "engines/child_process.h"
#include "engines/engine_timings.h"
#include "engines/http_get.h"
#include "engines/private_file.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>

namespace velkarion::engines {

namespace {

constexpr qint64 kServerLogRotateBytes = 5'242'880;
constexpr qsizetype kOutputTailBytes = 4096;
constexpr int kMaxPortConflicts = 3;

#ifdef Q_OS_WIN
const QString kServerProgram = QStringLiteral("llama-server.exe");
#else
const QString kServerProgram = QStringLiteral("llama-server");
#endif

// Starts the program and waits until it runs or has failed to start.
QCoro::Task<bool> startProcess(QProcess &process, QString program, QStringList arguments)
{
    core::Latch settled;
    bool started = false;
    // Declared after the latch and the flag, so it is destroyed before them and takes both
    // connections along; no lambda can then touch locals that are gone.
    QObject context;
    QObject::connect(&process, &QProcess::started, &context, [&] {
        started = true;
        settled.open();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &context, [&](QProcess::ProcessError error) {
        // Other errors concern a process that did start, and they must not end this wait.
        if (error == QProcess::FailedToStart)
            settled.open();
    });
    // The signals are connected first, because a failure may be reported from inside start().
    process.start(program, arguments);
    co_await settled.wait();
    co_return started;
}

// Waits until the process has ended, at most `limit`; true when it has.
QCoro::Task<bool> waitForExit(QProcess &process, std::chrono::milliseconds limit)
{
    // A process that is not running will not emit finished any more, so waiting for it would use
    // up the whole limit.
    if (process.state() == QProcess::NotRunning)
        co_return true;
    core::Latch ended;
    QObject context;
    QObject::connect(&process, &QProcess::finished, &context, [&] { ended.open(); });
    const bool exited = co_await ended.wait(limit);
    co_return exited;
}

} // namespace

namespace {
struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
} // namespace

// One server process of a lane. Shared by the supervisor's maps and the coroutines that watch
// it, so none of them ever holds a dangling process.
struct ServerSupervisor::Server
{
    QString tag;
    // Freed from the event loop: a stop in progress may still be inside its signals.
    std::unique_ptr<QProcess, DeleteLater> process;
    std::unique_ptr<QFile> log;
    QByteArray outputTail; // the last of its output, to tell why it ended
    bool exited = false;
};

// Locks shared by the processes of one data folder, per lane. `owner` is held by the process
// that starts the lane's server, for as long as that server runs; the file holds the server's
// port. The other processes hold `waiting` shared while they wait for that server to be ready,
// and `users` shared from the moment they find it ready until they have nothing more to send.
// Before it stops a ready server, its owner takes both exclusively: it lets the processes that
// waited for it come in and finish.
struct ServerSupervisor::LaneLocks
{
    std::unique_ptr<FileLock> owner;
    std::unique_ptr<FileLock> waiting;
    std::unique_ptr<FileLock> users;

    void releaseGuest()
    {
        waiting->unlock();
        users->unlock();
    }
};

// Port 0 makes the system choose a free port. The socket closes on return, so another program can
// take the number before the server binds it; attemptLocal() handles that by starting again on a
// new port.
int freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        throw core::IoError(server.errorString());
    return server.serverPort();
}

// Finds out by binding: success means the port is free, and the socket closes again on return.
// Only "address in use" counts as taken. Another failure, such as a refused permission, throws,
// since it answers the question neither way.
bool portInUse(int port)
{
    QTcpServer server;
    if (server.listen(QHostAddress::LocalHost, quint16(port)))
        return false;
    if (server.serverError() == QAbstractSocket::AddressInUseError)
        return true;
    throw core::IoError(server.errorString());
}

// Lists the layer counts to try, the configured one first and then those of 32, 16 and 0 that are
// lower. 99 gives 99, 32, 16, 0; 32 gives 32, 16, 0; 10 gives 10, 0; and 0 or a negative number
// gives only itself.
QList<int> gpuFallback(std::int64_t gpuLayers)
{
    // The setting has 64 bits; clamping keeps a value outside the range of int from turning into a
    // different number in the cast.
    const int n = int(std::clamp<std::int64_t>(gpuLayers, INT_MIN, INT_MAX));
    QList<int> counts{n};
    if (n >= 33)
        counts << 32;
    if (n >= 17)
        counts << 16;
    if (n > 0)
        counts << 0;
    return counts;
}

ServerSupervisor::ServerSupervisor(const core::AppConfig &config, QString logFolder, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_logFolder(std::move(logFolder))
{
}

ServerSupervisor::~ServerSupervisor()
{
    // Nothing may outlive us; a polite stop is the caller's job (stopAll), this is the backstop.
    for (const auto &server : std::as_const(m_pendingExits)) {
        // Disconnected before the kill, so that onServerExit() does not run and remove entries
        // from the list this loop is walking.
        server->process->disconnect(this);
        if (server->process->state() != QProcess::NotRunning) {
            server->process->kill();
            server->process->waitForFinished(1000);
        }
    }
}

bool ServerSupervisor::isReadyStatus(const QString &status)
{
    return status == QLatin1String(status::kReady) || status == QLatin1String(status::kExternal);
}

std::optional<QString> ServerSupervisor::statusOf(const QString &tag) const
{
    const auto it = m_status.constFind(tag);
    if (it == m_status.constEnd())
        return std::nullopt;
    return *it;
}

// Emits no signal, so listeners keep what they heard last until the next setStatus().
void ServerSupervisor::clearStatuses() { m_status.clear(); }

void ServerSupervisor::setStatus(const QString &tag, const QString &text)
{
    // Stored before the signal goes out, because waitUntilReady() reads the status from the map
    // when it is notified.
    m_status.insert(tag, text);
    Q_EMIT statusChanged(tag, text);
}

std::optional<int> ServerSupervisor::portOverride(const QString &tag) const
{
    const auto it = m_portOverride.constFind(tag);
    if (it == m_portOverride.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<int> ServerSupervisor::gpuLayersUsed(const QString &tag) const
{
    const auto it = m_gpuLayersUsed.constFind(tag);
    if (it == m_gpuLayersUsed.constEnd())
        return std::nullopt;
    return *it;
}

// Gives a local lane the port its server really uses, which differs from the configured one after
// a port conflict or when another process moved the server. Other kinds of lane come back
// unchanged.
core::Lane ServerSupervisor::effectiveLane(const core::Lane &lane) const
{
    core::Lane effective = lane;
    if (lane.engine.kind == core::EngineKind::LlamaServer) {
        if (const auto port = portOverride(lane.modelTag); port && *port != lane.engine.port)
            effective.engine.port = *port;
    }
    return effective;
}

QString ServerSupervisor::serverExecutable() const
{
    if (m_config.llamaServer == QLatin1String("bundled")) {
        // The bundled server lies in a folder beside the application's own: from /opt/app/bin the
        // path becomes /opt/app/Helpers/llama-b10621/ plus the program name.
        const QDir twoUp(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        return QDir::cleanPath(twoUp.absoluteFilePath(QStringLiteral("Helpers/llama-b10621/") + kServerProgram));
    }
    return core::expandHome(m_config.llamaServer);
}

QHash<QString, qint64> ServerSupervisor::processIds() const
{
    QHash<QString, qint64> ids;
    for (const auto &server : std::as_const(m_servers))
        ids.insert(server->tag, server->process->processId());
    return ids;
}

// The status "starting" alone is not enough, since it also covers the port checks and the wait for
// another process's server. A live process of our own has to exist as well.
bool ServerSupervisor::isLoading(const QString &tag) const
{
    if (m_status.value(tag) != QLatin1String(status::kStarting))
        return false;
    return std::any_of(m_servers.cbegin(), m_servers.cend(),
                       [&tag](const auto &server) { return server->tag == tag && !server->exited; });
}

// Starts local lanes one after another, so that this run does not load several models at once. A
// call made while a start is running waits for that run instead of beginning a second one, and a
// call made during a stop first lets the stop finish.
QCoro::Task<void> ServerSupervisor::startAll()
{
    if (m_startRun) {
        auto running = m_startRun;
        co_await running->wait();
        co_return;
    }
    // Taken before waiting for the stop: if stopAll() is called again meanwhile, the numbers
    // differ and no lane is started.
    const int generation = m_generation;
    auto stopRun = m_stopRun;
    auto run = std::make_shared<Run>();
    m_startRun = run;
    if (stopRun)
        co_await stopRun->wait();

    if (generation == m_generation) {
        const QList<core::Lane> lanes = m_config.lanes;
        std::vector<QCoro::Task<void>> probes;
        for (const core::Lane &lane : lanes) {
            if (generation != m_generation)
                break;
            // A QCoro task runs as soon as it is created, so the checks of the other lanes proceed
            // while the local models load. They are awaited further down only so that the run does
            // not end before them.
            if (lane.engine.kind == core::EngineKind::LlamaServer)
                co_await startLane(lane, generation);
            else
                probes.push_back(startLane(lane, generation));
        }
        for (auto &probe : probes)
            co_await probe;
    }
    // stopAll() may have taken this run out of the member, and a newer run may stand there by now;
    // only our own entry is cleared.
    if (m_startRun == run)
        m_startRun.reset();
    // Opened even when nothing was started, because other callers of startAll() and an
    // interrupting stopAll() wait for it.
    run->open();
}

// Repeats the attempt with fewer GPU layers until the lane is ready or the status shows that fewer
// layers would not help. The attempts report through m_status, which is read after each of them.
QCoro::Task<void> ServerSupervisor::startLane(core::Lane lane, int generation)
{
    const QString tag = lane.modelTag;
    // While the tag is in this set, waitUntilReady() does not take the failure of one attempt for
    // the final result.
    m_starting.insert(tag);
    for (const int gpuLayers : gpuFallback(m_config.gpuLayers)) {
        if (lane.engine.kind == core::EngineKind::LlamaServer)
            co_await attemptLocal(lane, generation, gpuLayers);
        else
            co_await attemptOther(lane, generation);
        if (generation != m_generation)
            break;
        // A failed or timed-out load goes on to the next count: with 40 configured, that is 32,
        // then 16, then 0. A missing file, a stopped lane or a ready one ends the series.
        const QString now = m_status.value(tag);
        if (isReadyStatus(now) || now == QLatin1String(status::kModelMissing)
            || now == QLatin1String(status::kServerMissing) || now == QLatin1String(status::kStopped))
            break;
        if (lane.engine.kind != core::EngineKind::LlamaServer)
            break;
    }
    // Removed before the last status is sent once more. waitUntilReady() passed over failures
    // while the tag was in the set and needs this signal to look again.
    m_starting.remove(tag);
    if (generation == m_generation)
        setStatus(tag, m_status.value(tag, QString::fromLatin1(status::kStopped)));
}

QCoro::Task<void> ServerSupervisor::attemptOther(core::Lane lane, int generation)
{
    setStatus(lane.modelTag, QString::fromLatin1(status::kChecking));
    const std::unique_ptr<Engine> engine = clientFor(lane, m_config, serverKey());
    const EngineAvailability availability = co_await engine->checkAvailability();
    if (generation != m_generation)
        co_return;
    if (availability.isAvailable()) {
        // The system model runs no server and counts as "ready"; a remote service that answers is
        // "external".
        const bool system = lane.engine.kind == core::EngineKind::System;
        setStatus(lane.modelTag, QString::fromLatin1(system ? status::kReady : status::kExternal));
    } else {
        setStatus(lane.modelTag, QStringLiteral("unavailable: ") + availability.displayText());
    }
}

// Creates the three lock objects on first use without taking any lock. Port 8080 gives the files
// 8080.server.lock, 8080.server.waiting.lock and 8080.server.users.lock in the log folder. The map
// stores a shared pointer, so the returned reference stays valid when the map grows.
ServerSupervisor::LaneLocks &ServerSupervisor::locksFor(const core::Lane &lane)
{
    auto &locks = m_locks[lane.modelTag];
    if (!locks) {
        // Named by the configured port, which every process of the data folder agrees on.
        const QString base = QDir(m_logFolder).filePath(QString::number(lane.engine.port));
        locks = std::make_shared<LaneLocks>();
        locks->owner = std::make_unique<FileLock>(base + QStringLiteral(".server.lock"));
        locks->waiting = std::make_unique<FileLock>(base + QStringLiteral(".server.waiting.lock"));
        locks->users = std::make_unique<FileLock>(base + QStringLiteral(".server.users.lock"));
    }
    return *locks;
}

// Gives the start lock back unless a server of this lane is still in m_servers, so it can be
// called wherever an attempt or a server may have ended. The other two locks are released as well,
// since waitForGuests() may have taken them exclusively before a stop.
void ServerSupervisor::releaseLaneIfIdle(const QString &tag)
{
    for (const auto &server : std::as_const(m_servers))
        if (server->tag == tag)
            return;
    if (const auto locks = m_locks.value(tag)) {
        locks->owner->unlock();
        // A user of another process's server keeps its place until it stops using it.
        if (!m_guests.contains(tag)) {
            locks->waiting->unlock();
            locks->users->unlock();
        }
    }
}

// Polls until one of three things happens: the other process's server can be used (Served, with
// the users lock held shared), its start lock comes free (Ours, with that lock now held by this
// process), or the generation has moved on (Stale).
QCoro::Task<ServerSupervisor::OtherStarter> ServerSupervisor::waitForOtherStarter(core::Lane lane,
                                                                                  int generation)
{
    LaneLocks &locks = locksFor(lane);
    // Best effort: without it the owner may stop its server before we come to use it, and we
    // then start our own.
    locks.waiting->tryLock(FileLock::Mode::Shared);
    for (;;) {
        // The owner may have moved the server off a port someone else took.
        const int port = sharedPort(lane);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        const QString props = base + QStringLiteral("/props");
        const bool healthy = co_await checkHealth(base);
        if (generation != m_generation)
            break;
        if (healthy) {
            const QString key = serverKey();
            const bool compatible = co_await probeAuthorized(props, key);
            if (generation != m_generation)
                break;
            // A server whose owner is stopping it refuses new users.
            if (compatible && locks.users->tryLock(FileLock::Mode::Shared)) {
                // Given up only after the users lock is held. The owner takes waiting first and
                // users second before it stops, so with the reverse order here it could get both
                // in between and stop the server under us.
                locks.waiting->unlock();
                becomeGuest(lane, port);
                co_return OtherStarter::Served;
            }
        }
        // The other process gave up or ended: the lane is ours to start.
        if (locks.owner->tryLock(FileLock::Mode::Exclusive)) {
            locks.waiting->unlock();
            co_return OtherStarter::Ours;
        }
        const auto poll = engineTimings().healthPoll;
        co_await QCoro::sleepFor(poll);
        if (generation != m_generation)
            break;
    }
    locks.waiting->unlock();
    co_return OtherStarter::Stale;
}

void ServerSupervisor::becomeGuest(const core::Lane &lane, int port)
{
    const QString tag = lane.modelTag;
    m_guests.insert(tag);
    // An override left from an earlier server would lead requests to the wrong port, so it is
    // dropped when the owner uses the configured one.
    if (port != lane.engine.port)
        m_portOverride.insert(tag, port);
    else
        m_portOverride.remove(tag);
    // A process that sends nothing soon, such as a window left open, must not keep the owner
    // from stopping its server; its next request finds the server again or starts its own.
    QTimer::singleShot(engineTimings().guestIdle, this, [this, tag] { releaseIdleGuest(tag); });
}

// Gives up the users lock but leaves the lane in m_guests, so that useLane() can take the lock
// again for the next request. While a request is under way nothing happens here; endUse() calls
// again when the last one is done.
void ServerSupervisor::releaseIdleGuest(const QString &tag)
{
    if (!m_guests.contains(tag) || m_guestUses.value(tag) > 0)
        return;
    if (const auto locks = m_locks.value(tag))
        locks->users->unlock();
}

void ServerSupervisor::publishPort(const core::Lane &lane, int port)
{
    // Best effort: a process that cannot read it probes the configured port.
    QFile note(locksFor(lane).owner->path());
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        note.write(QByteArray::number(port) + '\n');
}

// Reads the port from the owner's lock file: "8090" with a line break gives 8090. An unreadable
// file, text that is no number or a value outside 1 to 65535 gives the configured port.
int ServerSupervisor::sharedPort(const core::Lane &lane)
{
    const std::optional<QByteArray> note = readPrivateFile(locksFor(lane).owner->path(), 16);
    bool ok = false;
    const int port = note ? note->trimmed().toInt(&ok) : 0;
    return ok && port > 0 && port <= 65535 ? port : lane.engine.port;
}

// Marks the beginning of a request to a lane served by another process, and has to be paired with
// endUse(). A lane that is no guest returns at once, without touching a lock.
ServerSupervisor::LaneUse ServerSupervisor::useLane(const core::Lane &lane)
{
    LaneUse use;
    const QString tag = lane.modelTag;
    if (!m_guests.contains(tag))
        return use;
    // A free start lock means the process that started the server has ended, and the server
    // with it (or it stopped the server after waiting for us in vain); a users lock we cannot
    // have means its owner is stopping it.
    LaneLocks &locks = locksFor(lane);
    FileLock owner(locks.owner->path());
    if (owner.tryLock(FileLock::Mode::Exclusive) || !locks.users->tryLock(FileLock::Mode::Shared)) {
        use.serverGone = true;
        return use;
    }
    // The count keeps the idle timer from releasing the users lock while requests run.
    use.guest = true;
    m_guestUses[tag] += 1;
    return use;
}

// With two overlapping uses the count goes from 2 to 1 to 0, and only the step to 0 lets the users
// lock go. A use that did not register as a guest is ignored, so the result of useLane() can be
// passed here in any case.
void ServerSupervisor::endUse(const core::Lane &lane, const LaneUse &use)
{
    if (!use.guest)
        return;
    const QString tag = lane.modelTag;
    if (m_guestUses.value(tag) > 0 && --m_guestUses[tag] == 0)
        releaseIdleGuest(tag);
}

// Gives up the guest role and starts the lane again, unless a start is already under way. The task
// is not awaited: a QCoro coroutine keeps running after its task object is dropped, and the
// outcome arrives through statusChanged().
void ServerSupervisor::restartLane(const core::Lane &lane)
{
    m_guests.remove(lane.modelTag);
    locksFor(lane).releaseGuest();
    if (m_starting.contains(lane.modelTag))
        return;
    startLane(lane, m_generation);
}

// Makes one attempt to get the lane served: take its start lock or join the process holding it,
// look for a usable server on the port, then start one and poll until it is healthy. The result is
// left in m_status for startLane() to judge, and exceptions become a status text there too.
QCoro::Task<void> ServerSupervisor::attemptLocal(core::Lane lane, int generation, int gpuLayers)
{
    const QString tag = lane.modelTag;
    for (const auto &server : std::as_const(m_servers))
        if (server->tag == tag)
            co_return;
    // The status is set before the first wait, so a second attempt that arrives while this one is
    // suspended sees it and leaves.
    if (m_status.value(tag) == QLatin1String(status::kStarting))
        co_return;
    setStatus(tag, QString::fromLatin1(status::kStarting));
    if (m_guests.remove(tag))
        locksFor(lane).releaseGuest();

    // However this attempt ends, the lane's start lock stays held only while our server runs.
    struct Release
    {
        ServerSupervisor *supervisor;
        QString tag;
        ~Release() { supervisor->releaseLaneIfIdle(tag); }
    } release{this, tag};

    std::shared_ptr<Server> server;
    try {
        if (!QDir().mkpath(m_logFolder))
            throw core::IoError(QStringLiteral("Could not create %1").arg(m_logFolder));
        if (!locksFor(lane).owner->tryLock(FileLock::Mode::Exclusive)) {
            // Another process of this data folder is starting or running this lane's server:
            // use it once it is ready rather than load a second copy of the model.
            const OtherStarter other = co_await waitForOtherStarter(lane, generation);
            if (other == OtherStarter::Stale)
                co_return;
            // The remaining result, Ours, goes on below with the start lock already taken.
            if (other == OtherStarter::Served) {
                setStatus(tag, QString::fromLatin1(status::kExternal));
                co_return;
            }
        }

        int port = effectiveLane(lane).engine.port;
        // Awaited calls take named values only: GCC 12 may destroy temporaries there twice.
        const QString configuredBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
        const bool healthy = co_await checkHealth(configuredBase);
        bool compatible = false;
        // llama-server answers /health without a key, so a healthy answer does not show whose
        // server it is. /props is asked with our key to learn whether the server accepts it.
        if (healthy) {
            const QString props = configuredBase + QStringLiteral("/props");
            const QString key = serverKey();
            compatible = co_await probeAuthorized(props, key);
        }
        // A healthy server that accepts the key is used as it is. A healthy one that refuses it,
        // or a port held by something that is not healthy, moves the lane to a free port.
        // Otherwise the port stays as it was.
        if (healthy) {
            if (compatible) {
                if (generation == m_generation)
                    setStatus(tag, QString::fromLatin1(status::kExternal));
                co_return;
            }
            // Someone else's server holds the port: move this lane for the rest of the run.
            port = freePort();
            m_portOverride.insert(tag, port);
        } else if (portInUse(port)) {
            port = freePort();
            m_portOverride.insert(tag, port);
        }
        if (generation != m_generation)
            co_return;
        // Asked only after the probes, so that a server already running is used even when
        // automatic starting is off.
        if (!m_config.autoStartServers) {
            setStatus(tag, QString::fromLatin1(status::kStopped));
            co_return;
        }
        const QString modelPath = core::expandHome(lane.engine.modelPath);
        if (modelPath.isEmpty() || !QFileInfo(modelPath).isFile()) {
            setStatus(tag, QString::fromLatin1(status::kModelMissing));
            co_return;
        }

        // A port taken between our check and the server's bind is no fault of the GPU: the
        // server is started again, on another port, with the same layers.
        for (int portConflicts = 0;; ++portConflicts) {
            const QString program = serverExecutable();
            const QStringList arguments{
                QStringLiteral("-m"), modelPath,
                QStringLiteral("-c"), QString::number(m_config.ctx),
                QStringLiteral("-np"), QStringLiteral("1"),
                QStringLiteral("-ngl"), QString::number(gpuLayers),
                QStringLiteral("--jinja"),
                QStringLiteral("--reasoning"), QStringLiteral("off"),
                QStringLiteral("--port"), QString::number(port),
                QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                QStringLiteral("--no-webui"),
                QStringLiteral("--cache-ram"), QStringLiteral("256"),
            };
            // Written before the process starts, so that processes waiting for this lane already
            // probe the right port. After a port conflict the new number is written on the next
            // turn.
            publishPort(lane, port);
            server = std::make_shared<Server>();
            server->tag = tag;
            server->process.reset(new QProcess);
            QProcess *process = server->process.get();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Handed over in the environment, since arguments can be read in the process list.
            environment.insert(QStringLiteral("LLAMA_API_KEY"), serverKey());
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::MergedChannels);
            bindChildToParent(*process);
            const bool started = co_await startProcess(*process, program, arguments);
            if (!started) {
                if (generation != m_generation)
                    co_return;
                // A start can fail for several reasons. Only an absent program is reported as
                // missing, and that status also keeps startLane() from trying fewer layers.
                if (process->error() == QProcess::FailedToStart && !QFileInfo::exists(program))
                    setStatus(tag, QString::fromLatin1(status::kServerMissing));
                else
                    setStatus(tag, QStringLiteral("Could not start model: ") + process->errorString());
                co_return;
            }
            // A stop came while the process was starting. It is not in m_servers yet, where
            // stopAll() would find it, so it has to be ended here.
            if (generation != m_generation) {
                co_await terminate(process);
                co_return;
            }
            m_servers.append(server);
            m_gpuLayersUsed.insert(tag, gpuLayers);
            Q_EMIT loadingStarted(tag);

            const QString logPath = QDir(m_logFolder).filePath(QStringLiteral("%1.server.log").arg(port));
            const QFileInfo logInfo(logPath);
            // The size is looked at only before a start, so the log of a long-running server can
            // grow past the limit.
            if (logInfo.exists() && logInfo.size() > kServerLogRotateBytes) {
                QString ignored;
                core::replaceFile(logPath, logPath + QStringLiteral(".1"), &ignored);
            }
            server->log = std::make_unique<QFile>(logPath);
            if (!server->log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                throw core::IoError(QStringLiteral("Could not open %1: %2").arg(logPath, server->log->errorString()));
            Server *raw = server.get();
            // Capturing the server by shared pointer would keep it alive through its own process.
            // m_pendingExits holds it instead, until onServerExit() cuts this connection. The
            // channels are merged, so error output arrives here too.
            connect(process, &QProcess::readyReadStandardOutput, this, [raw] {
                const QByteArray bytes = raw->process->readAllStandardOutput();
                if (raw->log)
                    raw->log->write(bytes);
                raw->outputTail = (raw->outputTail + bytes).right(kOutputTailBytes);
            });
            m_pendingExits.append(server);
            const std::weak_ptr<Server> watched = server;
            connect(process, &QProcess::finished, this, [this, watched](int code, QProcess::ExitStatus how) {
                // A process killed by a signal reports the signal number; show it negated.
                if (const auto ended = watched.lock())
                    onServerExit(ended, how == QProcess::CrashExit ? -code : code);
            });
            // The process may have ended before finished was connected, and the signal would then
            // be missed. If both ways lead to onServerExit(), the second call does nothing.
            if (process->state() == QProcess::NotRunning)
                onServerExit(server, process->exitCode());

            QElapsedTimer loading;
            loading.start();
            const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
            bool portTaken = false;
            while (loading.elapsed() < engineTimings().loadLimit.count()) {
                const auto poll = engineTimings().healthPoll;
                co_await QCoro::sleepFor(poll);
                if (generation != m_generation)
                    co_return;
                if (raw->exited) {
                    // The word "bind" in the last output, or a port that is now occupied, is read
                    // as a lost race for the port. With the limit at 3, the first three such exits
                    // lead to a new start, and a fourth is reported as a failed one.
                    portTaken = portConflicts < kMaxPortConflicts
                        && (raw->outputTail.toLower().contains("bind") || portInUse(port));
                    if (!portTaken) {
                        setStatus(tag, QStringLiteral("Model start failed (GPU layers %1)").arg(gpuLayers));
                        co_return;
                    }
                    break;
                }
                const bool healthy = co_await checkHealth(base);
                if (generation != m_generation)
                    co_return;
                // The server may have ended during the check, and the healthy answer may then have
                // come from another program on the same port.
                if (healthy && !raw->exited) {
                    setStatus(tag, QString::fromLatin1(status::kReady));
                    co_return;
                }
            }
            if (portTaken) {
                port = freePort();
                m_portOverride.insert(tag, port);
                continue;
            }
            setStatus(tag, QString::fromLatin1(status::kLoadTimedOut));
            // Out of the running list first, so its exit does not replace the time-out status.
            m_servers.removeOne(server);
            co_await terminate(process);
            co_return;
        }
    } catch (const std::exception &error) {
        if (generation == m_generation)
            setStatus(tag, QStringLiteral("Could not start model: ") + core::errorText(error));
    }
}

// An exclusive lock is granted only when no other process holds it shared. Both locks are kept
// afterwards, so no new guest comes in before releaseLaneIfIdle() lets go. The two share a single
// time limit; once it has passed, the stop goes ahead with guests still there.
QCoro::Task<void> ServerSupervisor::waitForGuests(QString tag)
{
    const auto locks = m_locks.value(tag);
    if (!locks)
        co_return;
    QElapsedTimer waiting;
    waiting.start();
    const auto pause = std::chrono::milliseconds(20);
    // First those still waiting for the server come in, then every user finishes.
    for (FileLock *lock : {locks->waiting.get(), locks->users.get()}) {
        while (!lock->tryLock(FileLock::Mode::Exclusive)
               && waiting.elapsed() < engineTimings().guestWait.count())
            co_await QCoro::sleepFor(pause);
    }
}

// Asks the process to end and kills it after the grace period. The second wait gives the kill time
// to take effect, but the method returns even if it has not.
QCoro::Task<void> ServerSupervisor::terminate(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        co_return;
    process->terminate();
    const auto grace = engineTimings().stopGrace;
    const bool exited = co_await waitForExit(*process, grace);
    if (exited)
        co_return;
    process->kill();
    co_await waitForExit(*process, grace);
}

// Runs its steps once for each server. A server still listed in m_servers ended by itself and gets
// a status; one that stopAll() or a load time-out took out of the list is only tidied up.
void ServerSupervisor::onServerExit(const std::shared_ptr<Server> &server, int exitCode)
{
    if (server->exited)
        return;
    server->exited = true;
    if (server->log) {
        // Fetches output that no read signal has delivered yet, before the log is closed.
        server->log->write(server->process->readAllStandardOutput());
        server->log->close();
    }
    server->process->disconnect(this);
    const bool wasRunning = m_servers.removeOne(server);
    m_pendingExits.removeOne(server);
    const QString tag = server->tag;

    if (!wasRunning)
        return;
    const QString now = m_status.value(tag);
    // During loading, attemptLocal() notices the exited flag itself and decides whether a port
    // conflict or a failed start was the cause.
    if (now == QLatin1String(status::kStarting))
        return;
    setStatus(tag, QStringLiteral("exited (%1)").arg(exitCode));
    // The first unexpected end of a ready server starts it again. Once the count is 1, the next
    // one leaves the lane at its "exited" status.
    if (now == QLatin1String(status::kReady) && m_restarts.value(tag) < 1) {
        m_restarts[tag] += 1;
        for (const core::Lane &lane : m_config.lanes) {
            if (lane.modelTag == tag) {
                startLane(lane, m_generation);
                return;
            }
        }
    }
    releaseLaneIfIdle(tag);
}

// Ends every server, asking first and killing after the grace period, then sets the statuses and
// waits for the exits to be handled. The generation goes up first, so that running starts give up
// at their next check. A call during a stop waits for that stop.
QCoro::Task<void> ServerSupervisor::stopAll()
{
    ++m_generation;
    m_starting.clear();
    // Taken out of the member so that a startAll() arriving during the stop begins a run of its
    // own instead of joining the one being given up.
    const auto interrupted = std::exchange(m_startRun, {});
    if (m_stopRun) {
        auto running = m_stopRun;
        co_await running->wait();
        co_return;
    }
    auto run = std::make_shared<Run>();
    m_stopRun = run;

    for (const QString &tag : std::as_const(m_guests))
        if (const auto locks = m_locks.value(tag))
            locks->releaseGuest();
    m_guests.clear();
    // Emptied before any process is stopped: onServerExit() then no longer finds the servers in
    // the list, and neither reports a crash nor restarts them.
    const QList<std::shared_ptr<Server>> servers = std::exchange(m_servers, {});
    for (const auto &server : servers) {
        QProcess *process = server->process.get();
        if (server->exited || process->state() == QProcess::NotRunning)
            continue;
        // Other processes that came to use a ready server finish first.
        const QString tag = server->tag;
        if (isReadyStatus(m_status.value(tag)))
            co_await waitForGuests(tag);
        // Checked again, because the server may have ended by itself while its guests were
        // finishing.
        if (server->exited || process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        const auto grace = engineTimings().stopGrace;
        const bool exited = co_await waitForExit(*process, grace);
        if (!exited)
            process->kill();
    }
    for (const auto &server : servers)
        releaseLaneIfIdle(server->tag);
    // Lanes that have no status yet are left without one.
    for (const core::Lane &lane : m_config.lanes)
        if (m_status.contains(lane.modelTag))
            setStatus(lane.modelTag, QString::fromLatin1(status::kStopped));

    QElapsedTimer waiting;
    waiting.start();
    // The exits are delivered by the event loop, so this sleeps in short steps until
    // onServerExit() has emptied the list or the limit is reached. With 5 ms left it sleeps 5 ms,
    // not 20.
    while (!m_pendingExits.isEmpty() && waiting.elapsed() < engineTimings().exitHandling.count()) {
        const auto left = engineTimings().exitHandling - std::chrono::milliseconds(waiting.elapsed());
        const auto pause = std::min(left, std::chrono::milliseconds(20));
        co_await QCoro::sleepFor(pause);
    }
    // When the stop is reported as done, the start it interrupted has finished too.
    if (interrupted)
        co_await interrupted->wait();
    if (m_stopRun == run)
        m_stopRun.reset();
    run->open();
}

// Waits for the lane's final status, a cancellation or the time limit, and is true only for a
// ready lane. It does not start the lane itself.
QCoro::Task<bool> ServerSupervisor::waitUntilReady(QString tag, CancelToken token)
{
    if (isReadyStatus(m_status.value(tag)))
        co_return true;
    core::Latch decided;
    bool answer = false;
    // Leaves the latch closed while the result is open: no status yet, a check or load in
    // progress, or a failed attempt that startLane() may follow with fewer layers.
    auto evaluate = [&] {
        const std::optional<QString> now = statusOf(tag);
        const bool ready = now && isReadyStatus(*now);
        if (m_starting.contains(tag) && !ready)
            return;
        if (!now || *now == QLatin1String(status::kStarting) || *now == QLatin1String(status::kChecking))
            return;
        answer = ready;
        decided.open();
    };
    QObject context;
    connect(this, &ServerSupervisor::statusChanged, &context, [&](const QString &changed) {
        if (changed == tag)
            evaluate();
    });
    const auto cancelId = token.onCancel([&] {
        answer = false;
        decided.open();
    });
    // Looks once after connecting, because a status that is already final may bring no further
    // signal.
    evaluate();
    const auto limit = engineTimings().readyWait;
    co_await decided.wait(limit);
    // The callback refers to locals of this coroutine and has to be gone before they are.
    token.removeCallback(cancelId);
    co_return answer && !token.isCancelled();
}

} // namespace velkarion::engines
