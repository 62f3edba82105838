#pragma once

#include "core/data_folder.h"
#include "core/hotkey_spec.h"
#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

namespace velkarion::core {


enum class EngineKind { LlamaServer, System, OpenAiCompatible };

// How a lane reaches its model. Only the members of its kind are meaningful.
struct EngineSpec
{
    EngineKind kind = EngineKind::LlamaServer;
    // llama_server: a local server on 127.0.0.1:port loading the GGUF file modelPath
    QString modelPath;
    int port = 0;
    // openai_compatible: a chat-completions service at baseUrl (never ending in '/')
    QString baseUrl;
    QString model;
    std::optional<QString> apiKeyEnv;

    static EngineSpec llamaServer(QString modelPath, int port);
    static EngineSpec system();
    static EngineSpec openAiCompatible(QString baseUrl, QString model,
                                       std::optional<QString> apiKeyEnv = std::nullopt);
    bool operator==(const EngineSpec &) const = default;
};

QString engineKindName(EngineKind kind);

struct Lane
{
    QString modelTag;
    EngineSpec engine;
    std::optional<QString> promptVersion;
    bool operator==(const Lane &) const = default;
};

// A JSON object whose values are all strings, in file order.
using StringPairs = QList<std::pair<QString, QString>>;
std::optional<QString> lookup(const StringPairs &pairs, const QString &key);

// config.json: the machine-level setup. Members are in the order they are written.
struct AppConfig
{
    QList<Lane> lanes;
    QString llamaServer;
    QString dataRepo;
    QString machineId;
    bool record = false;
    bool sendFeedback = false;
    bool blind = true;
    std::int64_t autoRunMs = 500;
    bool autoStartServers = true;
    std::int64_t ctx = 4096;
    std::int64_t maxTokens = 512;
    std::int64_t gpuLayers = 99;
    QStringList excludedApps;
    StringPairs targetApps;
    StringPairs defaultFormat{{QStringLiteral("slack"), QStringLiteral("md")},
                              {QStringLiteral("plain"), QStringLiteral("text")}};
    // The global shortcut, kept as written; the shortcut code reads its members.
    Json hotkey = Json::object();

    bool operator==(const AppConfig &) const = default;
};

inline constexpr int kDefaultLanePort = 58940;
inline constexpr char kDefaultLaneTag[] = "gemma4-e4b-QAT-q4_0";

// The configuration of a new installation in the data folder at `root` on the named machine.
AppConfig defaultConfig(const QString &root, const QString &hostName);

// The `hotkey` object for a spec, keys in the order the file writes them; the key table gives
// `keyCode`, which a key outside the table goes without.
Json hotkeySpecJson(const HotkeySpec &spec);
// The `excluded_apps` of a new configuration: password managers as Windows and Linux name them.
QStringList defaultExcludedApps();
// Whether a capture's program (its `app_id`) is one of `excludedApps`, by the desktop host's
// rule: no letter case, a trailing ".exe" and a " (deleted)" mark ignored.
bool isExcludedApp(const QStringList &excludedApps, const QString &app);
// The host name with everything but ASCII letters, digits, '_' and '-' turned into '-', then
// "-velkarion".
QString defaultMachineId(const QString &hostName);

// Builds and validates a configuration; throws FormatError with the user-facing message.
AppConfig parseConfig(const Json &value);
Json encodeConfig(const AppConfig &config);

// Reads config.json, or creates it with the defaults when it does not exist. A file that fails
// to read, parse or validate is never touched; the error reaches the caller.
QCoro::Task<AppConfig> loadConfig(DataFolder folder);
QCoro::Task<void> saveConfig(DataFolder folder, AppConfig config);

} // namespace velkarion::core
