#include "core/app_config.h"
#include "core/data_folder.h"
#include "core/errors.h"

#include "test_support.h"

#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using namespace velkarion::core;
using namespace velkarion::test;

namespace {

const char kDefaultFile[] = R"({
  "schema": 1,
  "lanes": [
    {
      "model_tag": "gemma4-e4b-QAT-q4_0",
      "engine": {
        "kind": "llama_server",
        "model_path": "/data/runtime/models/gemma-4-E4B_q4_0-it.gguf",
        "port": 58940
      },
      "model_path": "/data/runtime/models/gemma-4-E4B_q4_0-it.gguf",
      "port": 58940
    }
  ],
  "llama_server": "/data/runtime/llama-b10621-vulkan/llama-server",
  "data_repo": "/data/records",
  "machine_id": "my-host-local-velkarion",
  "record": false,
  "send_feedback": false,
  "blind": true,
  "auto_run_ms": 500,
  "auto_start_servers": true,
  "ctx": 4096,
  "max_tokens": 512,
  "gpu_layers": 99,
  "excluded_apps": [
    "1Password.exe",
    "KeePass.exe",
    "KeePassXC.exe",
    "keepassxc",
    "org.keepassxc.KeePassXC",
    "keepass2",
    "1password",
    "bitwarden",
    "com.bitwarden.desktop",
    "enpass",
    "proton-pass",
    "Proton Pass",
    "me.proton.Pass",
    "seahorse",
    "org.gnome.seahorse.Application",
    "secrets",
    "org.gnome.World.Secrets",
    "kwalletmanager5",
    "org.kde.kwalletmanager5",
    "pwsafe"
  ],
  "target_apps": {},
  "default_format": {
    "slack": "md",
    "pr_comment": "md",
    "dm": "text",
    "email": "text",
    "plain": "text"
  },
  "hotkey": {
    "keyCode": 13,
    "virtualKey": 87,
    "control": false,
    "option": true,
    "command": false,
    "shift": true
  }
})";

// The smallest file that passes: required members only.
Json minimal()
{
    return Json::parse(R"({
        "lanes": [{"model_tag": "a", "engine": {"kind": "llama_server", "model_path": "/m.gguf", "port": 8091}}],
        "llama_server": "/bin/llama-server", "data_repo": "/records", "machine_id": "box-velkarion"})");
}

Json llamaLane(const std::string &tag, int port)
{
    return Json{{"model_tag", tag}, {"engine", {{"kind", "llama_server"}, {"port", port}}}};
}

Json openAiLane(const std::string &tag)
{
    return Json{{"model_tag", tag}, {"engine", {{"kind", "openai_compatible"}, {"base_url", "http://h/v1"}}}};
}

QString parseError(const Json &value)
{
    try {
        parseConfig(value);
    } catch (const FormatError &error) {
        return error.text();
    }
    return QStringLiteral("(accepted)");
}

} // namespace

TEST(AppConfig, DefaultFileIsWrittenExactly)
{
    const AppConfig config = defaultConfig(QStringLiteral("/data"), QStringLiteral("my host.local"));
    EXPECT_EQ(encodeJsonFile(encodeConfig(config)), QByteArray(kDefaultFile));
    EXPECT_EQ(parseConfig(encodeConfig(config)), config);
}

TEST(AppConfig, MachineIdFromHostName)
{
    EXPECT_EQ(defaultMachineId(QStringLiteral("Mina's MacBook Pro")), QStringLiteral("Mina-s-MacBook-Pro-velkarion"));
    EXPECT_EQ(defaultMachineId(QStringLiteral("dev_box-01")), QStringLiteral("dev_box-01-velkarion"));
    EXPECT_EQ(defaultMachineId(QStringLiteral("서버")), QStringLiteral("---velkarion"));
}

TEST(AppConfig, RuleViolationsHaveTheirMessages)
{
    const QString lanes = QStringLiteral("Use 1–26 models with distinct tags and ports");
    const QString port = QStringLiteral("Model port must be 1024–65535");
    // Each rule names its member, what it takes and what was found.
    const auto invalid = [](const char *rest) {
        return QStringLiteral("Invalid configuration: ") + QString::fromUtf8(rest);
    };
    const QString machineRule = QStringLiteral("machine_id must be a name without / or \\, other than . and ..");
    struct Case
    {
        const char *name;
        std::function<void(Json &)> change;
        QString message; // empty when the file must pass
    } cases[] = {
        {"minimal file", [](Json &) {}, {}},
        {"no lanes", [](Json &j) { j["lanes"] = Json::array(); }, lanes},
        {"27 lanes",
         [](Json &j) {
             j["lanes"] = Json::array();
             for (int i = 0; i < 27; ++i)
                 j["lanes"].push_back(llamaLane("t" + std::to_string(i), 9000 + i));
         },
         lanes},
        {"26 lanes",
         [](Json &j) {
             j["lanes"] = Json::array();
             for (int i = 0; i < 26; ++i)
                 j["lanes"].push_back(llamaLane("t" + std::to_string(i), 9000 + i));
         },
         {}},
        {"same tag", [](Json &j) { j["lanes"] = {llamaLane("a", 9001), llamaLane("a", 9002)}; }, lanes},
        {"same port", [](Json &j) { j["lanes"] = {llamaLane("a", 9001), llamaLane("b", 9001)}; }, lanes},
        {"two services without ports", [](Json &j) { j["lanes"] = {openAiLane("a"), openAiLane("b")}; }, {}},
        {"port 1023", [](Json &j) { j["lanes"] = {llamaLane("a", 1023)}; }, port},
        {"port 65536", [](Json &j) { j["lanes"] = {llamaLane("a", 65536)}; }, port},
        {"port 1024 and 65535", [](Json &j) { j["lanes"] = {llamaLane("a", 1024), llamaLane("b", 65535)}; }, {}},
        {"port as text", [](Json &j) { j["lanes"][0]["engine"]["port"] = "8091"; }, port},
        {"port missing", [](Json &j) { j["lanes"][0]["engine"].erase("port"); }, port},
        {"flat lane port as text", [](Json &j) { j["lanes"] = {{{"model_tag", "a"}, {"port", "8091"}}}; }, port},
        {"unknown kind", [](Json &j) { j["lanes"][0]["engine"]["kind"] = "ollama"; },
         QStringLiteral("Unknown engine kind: ollama")},
        {"missing kind", [](Json &j) { j["lanes"][0]["engine"].erase("kind"); },
         QStringLiteral("Unknown engine kind: null")},
        {"unknown prompt version", [](Json &j) { j["lanes"][0]["prompt_version"] = "v9"; },
         QStringLiteral("Unknown prompt version \"v9\" for lane a")},
        {"known prompt version", [](Json &j) { j["lanes"][0]["prompt_version"] = "eval500-v7.2-strip-rule5"; }, {}},
        {"ctx 255", [](Json &j) { j["ctx"] = 255; }, invalid("ctx must be at least 256 (it is 255)")},
        {"ctx 256", [](Json &j) { j["ctx"] = 256; }, {}},
        {"max_tokens 0", [](Json &j) { j["max_tokens"] = 0; }, invalid("max_tokens must be 1 to 1048576 (it is 0)")},
        {"max_tokens huge", [](Json &j) { j["max_tokens"] = std::int64_t(1) << 40; },
         invalid("max_tokens must be 1 to 1048576 (it is 1099511627776)")},
        {"max_tokens at the limit", [](Json &j) { j["max_tokens"] = 1048576; }, {}},
        {"auto_run_ms -1", [](Json &j) { j["auto_run_ms"] = -1; }, invalid("auto_run_ms must be 0 or more (it is -1)")},
        {"auto_run_ms 0", [](Json &j) { j["auto_run_ms"] = 0; }, {}},
        {"machine_id .", [](Json &j) { j["machine_id"] = "."; }, invalid("") + machineRule + QStringLiteral(" (it is \".\")")},
        {"machine_id ..", [](Json &j) { j["machine_id"] = ".."; }, invalid("") + machineRule + QStringLiteral(" (it is \"..\")")},
        {"machine_id empty", [](Json &j) { j["machine_id"] = ""; }, invalid("") + machineRule + QStringLiteral(" (it is \"\")")},
        {"machine_id slash", [](Json &j) { j["machine_id"] = "a/b"; }, invalid("") + machineRule + QStringLiteral(" (it is \"a/b\")")},
        {"machine_id backslash", [](Json &j) { j["machine_id"] = "a\\b"; }, invalid("") + machineRule + QStringLiteral(" (it is \"a\\b\")")},
        {"machine_id missing", [](Json &j) { j.erase("machine_id"); }, QStringLiteral("machine_id must be a string")},
        {"llama_server number", [](Json &j) { j["llama_server"] = 1; }, QStringLiteral("llama_server must be a string")},
        {"data_repo missing", [](Json &j) { j.erase("data_repo"); }, QStringLiteral("data_repo must be a string")},
        {"lanes missing", [](Json &j) { j.erase("lanes"); }, QStringLiteral("lanes must be an array")},
        {"lane not object", [](Json &j) { j["lanes"] = {1}; }, QStringLiteral("Each lane must be an object")},
        {"tag not string", [](Json &j) { j["lanes"][0]["model_tag"] = 5; }, QStringLiteral("model_tag must be a string")},
        {"ctx as text", [](Json &j) { j["ctx"] = "4096"; }, QStringLiteral("ctx must be an integer")},
        {"gpu_layers fraction", [](Json &j) { j["gpu_layers"] = 1.5; }, QStringLiteral("gpu_layers must be an integer")},
        {"excluded_apps element", [](Json &j) { j["excluded_apps"] = {"a.exe", 2}; },
         QStringLiteral("excluded_apps must be an array of strings")},
        {"target_apps value", [](Json &j) { j["target_apps"] = {{"x", 1}}; },
         QStringLiteral("target_apps must be an object of strings")},
        {"default_format array", [](Json &j) { j["default_format"] = Json::array(); },
         QStringLiteral("default_format must be an object of strings")},
        {"hotkey array", [](Json &j) { j["hotkey"] = Json::array(); }, QStringLiteral("hotkey must be an object")},
        {"odd booleans", [](Json &j) { j["record"] = "yes"; j["blind"] = 0; }, {}},
    };
    for (const Case &c : cases) {
        Json value = minimal();
        c.change(value);
        const QString expected = c.message.isEmpty() ? QStringLiteral("(accepted)") : c.message;
        EXPECT_EQ(parseError(value), expected) << c.name;
    }
    EXPECT_EQ(parseError(Json::array()), QStringLiteral("The configuration must be an object"));
}

TEST(AppConfig, MissingMembersTakeTheirMissingKeyValues)
{
    const AppConfig config = parseConfig(minimal());
    EXPECT_FALSE(config.record);
    EXPECT_FALSE(config.sendFeedback);
    EXPECT_TRUE(config.blind);
    EXPECT_EQ(config.autoRunMs, 500);
    EXPECT_TRUE(config.autoStartServers);
    EXPECT_EQ(config.ctx, 4096);
    EXPECT_EQ(config.maxTokens, 512);
    EXPECT_EQ(config.gpuLayers, 99);
    EXPECT_TRUE(config.excludedApps.isEmpty());
    EXPECT_TRUE(config.targetApps.isEmpty());
    // Unlike a new file, only slack and plain.
    EXPECT_EQ(config.defaultFormat, (StringPairs{{QStringLiteral("slack"), QStringLiteral("md")},
                                                 {QStringLiteral("plain"), QStringLiteral("text")}}));
    EXPECT_EQ(config.hotkey, Json::object());

    Json value = minimal();
    value["record"] = true;
    value["send_feedback"] = true;
    value["blind"] = false;
    value["auto_start_servers"] = false;
    const AppConfig set = parseConfig(value);
    EXPECT_TRUE(set.record);
    EXPECT_TRUE(set.sendFeedback);
    EXPECT_FALSE(set.blind);
    EXPECT_FALSE(set.autoStartServers);
}

TEST(AppConfig, EnginesAndLaneFormsRoundTrip)
{
    Json value = minimal();
    value["lanes"] = Json::parse(R"([
        {"model_tag": "flat", "model_path": "~/m.gguf", "port": 9001},
        {"model_tag": "sys", "engine": {"kind": "system"}, "prompt_version": "eval500-v7.2-strip-rule5"},
        {"model_tag": "svc", "engine": {"kind": "openai_compatible", "base_url": "http://h:1/v1/", "model": "", "api_key_env": "SVC_KEY"}},
        {"model_tag": "svc2", "engine": {"kind": "openai_compatible", "base_url": "http://h:1/v1//", "model": "m"}},
        {"model_tag": "bare", "engine": {"kind": "llama_server", "port": 9002}, "prompt_version": 3}
    ])");
    const AppConfig config = parseConfig(value);
    ASSERT_EQ(config.lanes.size(), 5);
    EXPECT_EQ(config.lanes[0].engine, EngineSpec::llamaServer(QStringLiteral("~/m.gguf"), 9001));
    EXPECT_EQ(config.lanes[1].engine.kind, EngineKind::System);
    EXPECT_EQ(config.lanes[1].promptVersion, QStringLiteral("eval500-v7.2-strip-rule5"));
    EXPECT_EQ(config.lanes[2].engine,
              EngineSpec::openAiCompatible(QStringLiteral("http://h:1/v1"), {}, QStringLiteral("SVC_KEY")));
    EXPECT_EQ(config.lanes[3].engine.baseUrl, QStringLiteral("http://h:1/v1/"));
    EXPECT_EQ(config.lanes[4].engine.modelPath, QString());
    EXPECT_EQ(config.lanes[4].promptVersion, std::nullopt);

    const Json lanes = encodeConfig(config)["lanes"];
    EXPECT_EQ(lanes.dump(), Json::parse(R"([
        {"model_tag": "flat", "engine": {"kind": "llama_server", "model_path": "~/m.gguf", "port": 9001}, "model_path": "~/m.gguf", "port": 9001},
        {"model_tag": "sys", "engine": {"kind": "system"}, "prompt_version": "eval500-v7.2-strip-rule5"},
        {"model_tag": "svc", "engine": {"kind": "openai_compatible", "base_url": "http://h:1/v1", "api_key_env": "SVC_KEY"}},
        {"model_tag": "svc2", "engine": {"kind": "openai_compatible", "base_url": "http://h:1/v1/", "model": "m"}},
        {"model_tag": "bare", "engine": {"kind": "llama_server", "model_path": "", "port": 9002}, "model_path": "", "port": 9002}
    ])").dump());
    // Apart from a base URL that ended in two slashes, which loses one more on every load.
    AppConfig stable = config;
    stable.lanes.removeAt(3);
    EXPECT_EQ(parseConfig(encodeConfig(stable)), stable);
}

TEST(AppConfig, LoadThenSaveKeepsEveryValue)
{
    QTemporaryDir temp;
    DataFolder folder = DataFolder::openAt(temp.path());
    Json value = minimal();
    value["record"] = true;
    value["target_apps"] = {{"Slack.exe", "slack"}, {"Code.exe", "pr_comment"}};
    value["hotkey"] = {{"keyCode", 40}, {"shift", true}, {"extra", "kept"}};
    value["excluded_apps"] = {"Vault.exe"};
    value["gpu_layers"] = -1;
    writeFile(folder.configPath(), encodeJsonFile(value));

    const AppConfig loaded = runTask(loadConfig(folder));
    runTask(saveConfig(folder, loaded));
    const AppConfig again = runTask(loadConfig(folder));
    EXPECT_EQ(again, loaded);
    EXPECT_TRUE(again.record);
    EXPECT_EQ(lookup(again.targetApps, QStringLiteral("Code.exe")), QStringLiteral("pr_comment"));
    EXPECT_EQ(again.hotkey.dump(), R"({"keyCode":40,"shift":true,"extra":"kept"})");
}

TEST(AppConfig, LoadCreatesTheDefaultsOnce)
{
    QTemporaryDir temp;
    DataFolder folder = DataFolder::openAt(temp.path());
    const AppConfig created = runTask(loadConfig(folder));
    EXPECT_EQ(created, defaultConfig(temp.path(), QSysInfo::machineHostName()));
    const QByteArray bytes = readFile(folder.configPath());
    EXPECT_EQ(bytes, encodeJsonFile(encodeConfig(created)));
    EXPECT_EQ(runTask(loadConfig(folder)), created);
}

TEST(AppConfig, AFileThatFailsIsNeverTouched)
{
    const QByteArray files[] = {
        "{ not json",
        "[]",
        "{\"lanes\": []}",
        "{\"lanes\": [{\"model_tag\": \"a\", \"port\": 80}]}",
        "\xef\xbb\xbf{\"lanes\": \xff}",
    };
    for (const QByteArray &bytes : files) {
        QTemporaryDir temp;
        DataFolder folder = DataFolder::openAt(temp.path());
        writeFile(folder.configPath(), bytes);
        EXPECT_THROW(runTask(loadConfig(folder)), FormatError) << bytes.constData();
        EXPECT_EQ(readFile(folder.configPath()), bytes);
        EXPECT_FALSE(QFileInfo::exists(folder.configPath() + QStringLiteral(".tmp")));
    }
}

TEST(AppConfig, ANonJsonFileSaysWhereByLineAndColumn)
{
    const struct
    {
        QByteArray file;
        const char *where;
    } cases[] = {
        // The fault is the "o": "n" may still begin a null.
        {"{ not json", "line 1, column 4"},
        // Columns count characters: the "é" before the fault is one.
        {"{\n  \"ctx\": 4096,\n  \"\xc3\xa9\": x\n}", "line 3, column 8"},
        {"{\r\n  \"ctx\": 4096,,\r\n}", "line 2, column 15"},
    };
    for (const auto &c : cases) {
        QTemporaryDir temp;
        DataFolder folder = DataFolder::openAt(temp.path());
        writeFile(folder.configPath(), c.file);
        try {
            runTask(loadConfig(folder));
            ADD_FAILURE() << c.where;
        } catch (const FormatError &error) {
            EXPECT_EQ(error.text(), QStringLiteral("config.json is not valid JSON (%1)")
                                        .arg(QLatin1String(c.where)));
        }
    }
}
