#include "core/app_config.h"

#include "common/excluded_programs.h"

#include "core/data_folder.h"
#include "core/errors.h"
#include "core/expand_home.h"
#include "core/prompt_versions.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace velkarion::core {

namespace {

const QString kPortMessage = QStringLiteral("Model port must be 1024–65535");
const QString kLanesMessage = QStringLiteral("Use 1–26 models with distinct tags and ports");
const QString kInvalidMessage = QStringLiteral("Invalid configuration");
// Far beyond any model's output, small enough for every server to take as a number.
constexpr std::int64_t kMaxTokensLimit = 1'048'576;

// "Invalid configuration: <member> must be <rule> (it is <value>)".
[[noreturn]] void invalid(const char *member, const QString &rule, const QString &found)
{
    throw FormatError(QStringLiteral("%1: %2 must be %3 (it is %4)")
                          .arg(kInvalidMessage, QLatin1String(member), rule, found));
}

// "line L, column C" of the character at the 1-based byte position `byte`; columns count
// characters, not bytes.
QString positionText(QByteArrayView bytes, std::size_t byte)
{
    const qsizetype end = std::clamp<qsizetype>(qsizetype(byte) - 1, 0, bytes.size());
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

[[noreturn]] void typeError(const char *key, const char *expected)
{
    throw FormatError(QStringLiteral("%1 must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

// A member that is absent or null counts as missing.
const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString optionalString(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return {};
    if (!value->is_string())
        typeError(key, "a string");
    return fromStd(value->get<std::string>());
}

QString requiredString(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        typeError(key, "a string");
    return fromStd(value->get<std::string>());
}

std::int64_t integerOr(const Json &object, const char *key, std::int64_t fallback)
{
    const Json *value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_number_integer())
        typeError(key, "an integer");
    return value->get<std::int64_t>();
}

bool exactly(const Json &object, const char *key, bool wanted)
{
    const Json *value = member(object, key);
    return value && value->is_boolean() && value->get<bool>() == wanted;
}

int portOf(const Json &object)
{
    const Json *value = member(object, "port");
    if (!value || !value->is_number_integer())
        throw FormatError(kPortMessage);
    const auto port = value->get<std::int64_t>();
    if (port < 1024 || port > 65535)
        throw FormatError(kPortMessage);
    return int(port);
}

EngineSpec parseEngine(const Json &engine)
{
    const Json *kind = member(engine, "kind");
    if (kind && kind->is_string()) {
        const std::string &name = kind->get_ref<const std::string &>();
        if (name == "llama_server")
            return EngineSpec::llamaServer(optionalString(engine, "model_path"), portOf(engine));
        if (name == "system")
            return EngineSpec::system();
        if (name == "openai_compatible") {
            QString baseUrl = optionalString(engine, "base_url");
            if (baseUrl.endsWith(QLatin1Char('/')))
                baseUrl.chop(1);
            std::optional<QString> keyEnv;
            if (member(engine, "api_key_env"))
                keyEnv = optionalString(engine, "api_key_env");
            return EngineSpec::openAiCompatible(baseUrl, optionalString(engine, "model"), keyEnv);
        }
    }
    const QString shown = !kind ? QStringLiteral("null")
                          : kind->is_string() ? fromStd(kind->get<std::string>())
                                              : fromStd(kind->dump());
    throw FormatError(QStringLiteral("Unknown engine kind: ") + shown);
}

Lane parseLane(const Json &object)
{
    if (!object.is_object())
        typeError("Each lane", "an object");
    Lane lane;
    lane.modelTag = requiredString(object, "model_tag");
    const auto engine = object.find("engine");
    if (engine != object.end() && engine->is_object())
        lane.engine = parseEngine(*engine);
    else
        lane.engine = EngineSpec::llamaServer(optionalString(object, "model_path"), portOf(object));
    if (const Json *version = member(object, "prompt_version"); version && version->is_string())
        lane.promptVersion = fromStd(version->get<std::string>());
    return lane;
}

QStringList stringArray(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return {};
    if (!value->is_array())
        typeError(key, "an array of strings");
    QStringList items;
    for (const Json &item : *value) {
        if (!item.is_string())
            typeError(key, "an array of strings");
        items << fromStd(item.get<std::string>());
    }
    return items;
}

StringPairs stringObject(const Json &object, const char *key, StringPairs fallback)
{
    const Json *value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_object())
        typeError(key, "an object of strings");
    StringPairs pairs;
    for (auto it = value->begin(); it != value->end(); ++it) {
        if (!it.value().is_string())
            typeError(key, "an object of strings");
        pairs.append({fromStd(it.key()), fromStd(it.value().get<std::string>())});
    }
    return pairs;
}

Json encodePairs(const StringPairs &pairs)
{
    Json object = Json::object();
    for (const auto &[key, value] : pairs)
        object[toStd(key)] = toStd(value);
    return object;
}

Json encodeEngine(const EngineSpec &engine)
{
    Json object = Json::object();
    object["kind"] = toStd(engineKindName(engine.kind));
    switch (engine.kind) {
    case EngineKind::LlamaServer:
        object["model_path"] = toStd(engine.modelPath);
        object["port"] = engine.port;
        break;
    case EngineKind::System:
        break;
    case EngineKind::OpenAiCompatible:
        object["base_url"] = toStd(engine.baseUrl);
        if (!engine.model.isEmpty())
            object["model"] = toStd(engine.model);
        if (engine.apiKeyEnv)
            object["api_key_env"] = toStd(*engine.apiKeyEnv);
        break;
    }
    return object;
}

Json encodeLane(const Lane &lane)
{
    Json object = Json::object();
    object["model_tag"] = toStd(lane.modelTag);
    object["engine"] = encodeEngine(lane.engine);
    if (lane.engine.kind == EngineKind::LlamaServer) {
        object["model_path"] = toStd(lane.engine.modelPath);
        object["port"] = lane.engine.port;
    }
    if (lane.promptVersion)
        object["prompt_version"] = toStd(*lane.promptVersion);
    return object;
}

} // namespace

EngineSpec EngineSpec::llamaServer(QString modelPath, int port)
{
    EngineSpec spec;
    spec.kind = EngineKind::LlamaServer;
    spec.modelPath = std::move(modelPath);
    spec.port = port;
    return spec;
}

EngineSpec EngineSpec::system()
{
    EngineSpec spec;
    spec.kind = EngineKind::System;
    return spec;
}

EngineSpec EngineSpec::openAiCompatible(QString baseUrl, QString model,
                                        std::optional<QString> apiKeyEnv)
{
    EngineSpec spec;
    spec.kind = EngineKind::OpenAiCompatible;
    spec.baseUrl = std::move(baseUrl);
    spec.model = std::move(model);
    spec.apiKeyEnv = std::move(apiKeyEnv);
    return spec;
}

QString engineKindName(EngineKind kind)
{
    switch (kind) {
    case EngineKind::LlamaServer:
        return QStringLiteral("llama_server");
    case EngineKind::System:
        return QStringLiteral("system");
    case EngineKind::OpenAiCompatible:
        return QStringLiteral("openai_compatible");
    }
    return {};
}

std::optional<QString> lookup(const StringPairs &pairs, const QString &key)
{
    for (const auto &[name, value] : pairs)
        if (name == key)
            return value;
    return std::nullopt;
}

QString defaultMachineId(const QString &hostName)
{
    QString id = hostName;
    for (QChar &c : id) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                          || u == '_' || u == '-';
        if (!keep)
            c = QLatin1Char('-');
    }
    return id + QStringLiteral("-velkarion");
}

QStringList defaultExcludedApps()
{
    return {
        // Windows program files.
        QStringLiteral("1Password.exe"), QStringLiteral("KeePass.exe"), QStringLiteral("KeePassXC.exe"),
        // Linux programs, window classes and Flatpak ids. KeePass 2 runs inside Mono, so its
        // program file says "mono"; its window class names it.
        QStringLiteral("keepassxc"), QStringLiteral("org.keepassxc.KeePassXC"),
        QStringLiteral("keepass2"),
        QStringLiteral("1password"),
        QStringLiteral("bitwarden"), QStringLiteral("com.bitwarden.desktop"),
        QStringLiteral("enpass"),
        QStringLiteral("proton-pass"), QStringLiteral("Proton Pass"), QStringLiteral("me.proton.Pass"),
        QStringLiteral("seahorse"), QStringLiteral("org.gnome.seahorse.Application"),
        QStringLiteral("secrets"), QStringLiteral("org.gnome.World.Secrets"),
        QStringLiteral("kwalletmanager5"), QStringLiteral("org.kde.kwalletmanager5"),
        QStringLiteral("pwsafe"),
    };
}

bool isExcludedApp(const QStringList &excludedApps, const QString &app)
{
    if (app.isEmpty())
        return false;
    std::vector<std::u16string> entries;
    entries.reserve(std::size_t(excludedApps.size()));
    for (const QString &entry : excludedApps)
        entries.push_back(entry.toStdU16String());
    host::ProgramIdentity program;
    program.path = app.toStdU16String();
    return host::isExcludedProgram(entries, program);
}

AppConfig defaultConfig(const QString &root, const QString &hostName)
{
#ifdef Q_OS_WIN
    const QString serverName = QStringLiteral("llama-server.exe");
#else
    const QString serverName = QStringLiteral("llama-server");
#endif
    const QString runtime = joinPath(root, QStringLiteral("runtime"));
    const QString modelPath = joinPath(joinPath(runtime, QStringLiteral("models")),
                                       QStringLiteral("gemma-4-E4B_q4_0-it.gguf"));
    AppConfig config;
    config.lanes = {Lane{QLatin1String(kDefaultLaneTag),
                         EngineSpec::llamaServer(modelPath, kDefaultLanePort), std::nullopt}};
    config.llamaServer = joinPath(joinPath(runtime, QStringLiteral("llama-b10621-vulkan")), serverName);
    config.dataRepo = joinPath(root, QStringLiteral("records"));
    config.machineId = defaultMachineId(hostName);
    config.excludedApps = defaultExcludedApps();
    config.defaultFormat = {{QStringLiteral("slack"), QStringLiteral("md")},
                            {QStringLiteral("pr_comment"), QStringLiteral("md")},
                            {QStringLiteral("dm"), QStringLiteral("text")},
                            {QStringLiteral("email"), QStringLiteral("text")},
                            {QStringLiteral("plain"), QStringLiteral("text")}};
    config.hotkey = hotkeySpecJson(kDefaultHotkeySpec);
    return config;
}

Json hotkeySpecJson(const HotkeySpec &spec)
{
    Json json = Json::object();
    if (const ShortcutKey *key = shortcutKeyForVirtualKey(spec.virtualKey))
        json["keyCode"] = key->keyCode;
    json["virtualKey"] = spec.virtualKey;
    json["control"] = spec.control;
    json["option"] = spec.option;
    json["command"] = spec.command;
    json["shift"] = spec.shift;
    return json;
}

AppConfig parseConfig(const Json &value)
{
    if (!value.is_object())
        typeError("The configuration", "an object");

    AppConfig config;
    const Json *lanes = member(value, "lanes");
    if (!lanes || !lanes->is_array())
        typeError("lanes", "an array");
    for (const Json &lane : *lanes)
        config.lanes.append(parseLane(lane));

    QSet<QString> tags;
    QSet<int> ports;
    bool distinct = true;
    for (const Lane &lane : std::as_const(config.lanes)) {
        if (tags.contains(lane.modelTag))
            distinct = false;
        tags.insert(lane.modelTag);
        if (lane.engine.kind == EngineKind::LlamaServer) {
            if (ports.contains(lane.engine.port))
                distinct = false;
            ports.insert(lane.engine.port);
        }
    }
    if (config.lanes.isEmpty() || config.lanes.size() > 26 || !distinct)
        throw FormatError(kLanesMessage);

    for (const Lane &lane : std::as_const(config.lanes)) {
        if (lane.promptVersion && !knownPromptVersions().contains(*lane.promptVersion))
            throw FormatError(QStringLiteral("Unknown prompt version \"%1\" for lane %2")
                                  .arg(*lane.promptVersion, lane.modelTag));
    }

    config.llamaServer = requiredString(value, "llama_server");
    config.dataRepo = requiredString(value, "data_repo");
    config.machineId = requiredString(value, "machine_id");
    config.record = exactly(value, "record", true);
    config.sendFeedback = exactly(value, "send_feedback", true);
    config.blind = !exactly(value, "blind", false);
    config.autoRunMs = integerOr(value, "auto_run_ms", 500);
    config.autoStartServers = !exactly(value, "auto_start_servers", false);
    config.ctx = integerOr(value, "ctx", 4096);
    config.maxTokens = integerOr(value, "max_tokens", 512);
    config.gpuLayers = integerOr(value, "gpu_layers", 99);
    config.excludedApps = stringArray(value, "excluded_apps");
    config.targetApps = stringObject(value, "target_apps", {});
    config.defaultFormat = stringObject(value, "default_format",
                                        {{QStringLiteral("slack"), QStringLiteral("md")},
                                         {QStringLiteral("plain"), QStringLiteral("text")}});
    if (const Json *hotkey = member(value, "hotkey")) {
        if (!hotkey->is_object())
            typeError("hotkey", "an object");
        config.hotkey = *hotkey;
    }

    if (config.autoRunMs < 0)
        invalid("auto_run_ms", QStringLiteral("0 or more"), QString::number(config.autoRunMs));
    if (config.ctx < 256)
        invalid("ctx", QStringLiteral("at least 256"), QString::number(config.ctx));
    if (config.maxTokens < 1 || config.maxTokens > kMaxTokensLimit)
        invalid("max_tokens", QStringLiteral("1 to %1").arg(kMaxTokensLimit),
                QString::number(config.maxTokens));
    const QString &id = config.machineId;
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\'))
        || id == QLatin1String(".") || id == QLatin1String(".."))
        invalid("machine_id", QStringLiteral("a name without / or \\, other than . and .."),
                QLatin1Char('"') + id + QLatin1Char('"'));
    return config;
}

Json encodeConfig(const AppConfig &config)
{
    Json object = Json::object();
    object["schema"] = 1;
    Json lanes = Json::array();
    for (const Lane &lane : config.lanes)
        lanes.push_back(encodeLane(lane));
    object["lanes"] = std::move(lanes);
    object["llama_server"] = toStd(config.llamaServer);
    object["data_repo"] = toStd(config.dataRepo);
    object["machine_id"] = toStd(config.machineId);
    object["record"] = config.record;
    object["send_feedback"] = config.sendFeedback;
    object["blind"] = config.blind;
    object["auto_run_ms"] = config.autoRunMs;
    object["auto_start_servers"] = config.autoStartServers;
    object["ctx"] = config.ctx;
    object["max_tokens"] = config.maxTokens;
    object["gpu_layers"] = config.gpuLayers;
    Json excluded = Json::array();
    for (const QString &app : config.excludedApps)
        excluded.push_back(toStd(app));
    object["excluded_apps"] = std::move(excluded);
    object["target_apps"] = encodePairs(config.targetApps);
    object["default_format"] = encodePairs(config.defaultFormat);
    object["hotkey"] = config.hotkey.is_object() ? config.hotkey : Json::object();
    return object;
}

QCoro::Task<AppConfig> loadConfig(DataFolder folder)
{
    const QString path = folder.configPath();
    // Only a file that is not there at all gets the defaults: a link to nothing or a FIFO fails.
    const std::optional<QByteArray> read = DataFolder::readFileNow(path);
    if (!read) {
        AppConfig config = defaultConfig(folder.root(), QSysInfo::machineHostName());
        // Named, not a temporary: GCC 12 may destroy temporaries in an awaited call twice.
        Json encoded = encodeConfig(config);
        co_await folder.writeJson(path, std::move(encoded));
        co_return config;
    }
    const QByteArray &bytes = *read;
    if (!isValidUtf8(bytes))
        throw FormatError(QStringLiteral("config.json is not valid UTF-8"));
    std::size_t errorAt = 0;
    const std::optional<Json> value = decodeJson(bytes, &errorAt);
    if (!value)
        throw FormatError(QStringLiteral("config.json is not valid JSON (%1)")
                              .arg(positionText(bytes, errorAt)));
    co_return parseConfig(*value);
}

QCoro::Task<void> saveConfig(DataFolder folder, AppConfig config)
{
    const QString path = folder.configPath();
    Json encoded = encodeConfig(config);
    co_await folder.writeJson(path, std::move(encoded));
}

} // namespace velkarion::core
