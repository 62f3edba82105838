#pragma once

#include "core/app_config.h"
#include "engines/cancel_token.h"
#include "engines/file_lock.h"
#include "engines/server_key.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QFile;
class QProcess;

namespace velkarion::core {
class Latch;
}

namespace velkarion::engines {

// Status texts of a lane; the others are built: "Model start failed (GPU layers n)",
// "Could not start model: …", "exited (c)", "unavailable: …".
namespace status {
inline constexpr char kChecking[] = "checking";
inline constexpr char kStarting[] = "starting";
inline constexpr char kReady[] = "ready";
inline constexpr char kExternal[] = "external";
inline constexpr char kStopped[] = "stopped";
inline constexpr char kModelMissing[] = "Model file missing";
inline constexpr char kServerMissing[] = "Server file missing";
inline constexpr char kLoadTimedOut[] = "Model loading timed out";
} // namespace status

// A port the system has just handed out on 127.0.0.1.
int freePort();
// True when something listens on 127.0.0.1:port. Throws IoError for other socket errors.
bool portInUse(int port);

// GPU-layer counts to try, largest first: n, then 32, 16 and 0 where they are smaller.
QList<int> gpuFallback(std::int64_t gpuLayers);

// Owns the llama-server processes of the local lanes and one status text per lane, and probes
// the other lanes. Lives on the UI thread.
//
// Status of a local lane:
//   (none)/end state --attempt--> starting
//   starting --compatible server on the port--> external
//   starting --auto start off--> stopped
//   starting --no model file / no executable--> Model file missing / Server file missing
//   starting --other start failure--> "Could not start model: …"        (next GPU count)
//   starting --healthy--> ready
//   starting --process ended while loading--> "Model start failed (GPU layers n)"  (next count)
//   starting --load limit passed--> Model loading timed out                 (next count)
//   ready --process ended--> "exited (c)", then starting once more per run
//   any --stopAll--> stopped
//
// Every stopAll() bumps the generation; work begun under an older generation changes nothing.
class ServerSupervisor final : public QObject
{
    Q_OBJECT
public:
    // `config` is the application's shared configuration and must outlive the supervisor.
    ServerSupervisor(const core::AppConfig &config, QString logFolder, QObject *parent = nullptr);
    ~ServerSupervisor() override;

    QCoro::Task<void> startAll();
    QCoro::Task<void> stopAll();
    // True once the lane is ready; false when its start ended otherwise, on cancel, or after
    // the ready-wait limit.
    QCoro::Task<bool> waitUntilReady(QString tag, CancelToken token);

    std::optional<QString> statusOf(const QString &tag) const;
    void clearStatuses();
    // The lane with its replacement port when the configured one was taken.
    core::Lane effectiveLane(const core::Lane &lane) const;
    std::optional<int> portOverride(const QString &tag) const;
    // The server program: `bundled` resolves next to the application, `~` is expanded.
    QString serverExecutable() const;
    // The running server processes' ids by lane tag.
    QHash<QString, qint64> processIds() const;
    std::optional<int> gpuLayersUsed(const QString &tag) const;
    // True while a server this supervisor started for the lane loads its model; a lane that
    // is only being probed, or whose server was already running, is not loading.
    bool isLoading(const QString &tag) const;

    static bool isReadyStatus(const QString &status);

    // Processes of one data folder share a lane's server: the one holding the lane's start lock
    // (beside the server logs) starts it and keeps it while it runs; the others wait for it and
    // use it, and its owner lets them finish before it stops the server. `serverGone` says the
    // server another process started has ended; restartLane() then makes the lane this
    // process's own.
    // A request to another process's server holds its place from useLane() until endUse().
    struct LaneUse
    {
        bool serverGone = false;
        bool guest = false;
    };
    LaneUse useLane(const core::Lane &lane);
    void endUse(const core::Lane &lane, const LaneUse &use);
    void restartLane(const core::Lane &lane);
    // True while the lane is served by another process's server.
    bool isGuest(const QString &tag) const { return m_guests.contains(tag); }

Q_SIGNALS:
    void statusChanged(const QString &tag, const QString &status);
    // A server process for the lane runs and loads its model (isLoading() is now true).
    void loadingStarted(const QString &tag);

private:
    using Run = core::Latch;
    struct Server;

    QCoro::Task<void> startLane(core::Lane lane, int generation);
    QCoro::Task<void> attemptLocal(core::Lane lane, int generation, int gpuLayers);
    enum class OtherStarter { Served, Ours, Stale };
    QCoro::Task<OtherStarter> waitForOtherStarter(core::Lane lane, int generation);
    QCoro::Task<void> waitForGuests(QString tag);
    struct LaneLocks;
    LaneLocks &locksFor(const core::Lane &lane);
    void releaseLaneIfIdle(const QString &tag);
    void becomeGuest(const core::Lane &lane, int port);
    void releaseIdleGuest(const QString &tag);
    void publishPort(const core::Lane &lane, int port);
    int sharedPort(const core::Lane &lane);
    QCoro::Task<void> attemptOther(core::Lane lane, int generation);
    QCoro::Task<void> terminate(QProcess *process);
    void onServerExit(const std::shared_ptr<Server> &server, int exitCode);
    void setStatus(const QString &tag, const QString &text);

    const core::AppConfig &m_config;
    QString m_logFolder;
    QHash<QString, QString> m_status;
    QList<std::shared_ptr<Server>> m_servers;      // running, in start order
    QList<std::shared_ptr<Server>> m_pendingExits; // started, exit not yet handled
    int m_generation = 0;
    std::shared_ptr<Run> m_startRun;
    std::shared_ptr<Run> m_stopRun;
    QHash<QString, int> m_gpuLayersUsed;
    QSet<QString> m_starting;
    QHash<QString, int> m_portOverride;
    QHash<QString, int> m_restarts;
    QHash<QString, std::shared_ptr<LaneLocks>> m_locks;
    QSet<QString> m_guests;
    QHash<QString, int> m_guestUses; // requests in flight to another process's server
};

} // namespace velkarion::engines
