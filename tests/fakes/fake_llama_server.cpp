// A stand-in for llama.cpp's llama-server, for tests. It takes the same command line, refuses to
// start without its model file, guards /props and chat completions with LLAMA_API_KEY and streams
// server-sent events. A JSON script (path in FAKE_LLAMA_SCRIPT, re-read on every request) decides
// how it behaves:
//
//   load_ms             /health answers 503 until this long after start (default 0)
//   fail_if_ngl_above   exit with code 1 while loading when -ngl is larger (a GPU out of memory)
//   die_after_ready_ms  exit with die_exit_code (default 3) this long after becoming ready
//   bind_delay_ms       wait this long before listening on the port (default 0)
//   responses           answers for chat completions, used in order; the last one repeats:
//     {"status": 500, "body": "...", "content_type": "..."}      a plain answer
//     {"chunks": ["Hel", "lo"], "finish_reason": "stop"|null, "done": true}
//                                                               content deltas, a final chunk, [DONE]
//     {"lines": ["data: {...}", ": comment", ""]}                 raw event-stream lines
//     with optional "delay_ms" between lines, "stall_ms" (headers, then silence, then the end),
//     "endless": true (repeat the lines until the client goes away)
//
// Every request is appended as one JSON line (method, path, authorization, content_type, body)
// to the file named by FAKE_LLAMA_LOG; every start appends "start PID" to the file named by
// FAKE_LLAMA_STARTS, so a test can count the servers an application ran.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

using nlohmann::json;
using namespace std::chrono;

namespace {

std::string envOr(const char *name, const std::string &fallback = {})
{
    const char *value = std::getenv(name);
    return value ? value : fallback;
}

json readScript()
{
    const std::string path = envOr("FAKE_LLAMA_SCRIPT");
    if (path.empty())
        return json::object();
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsed again only when it changed, so a long script does not slow every answer down.
    static std::mutex mutex;
    static std::string lastText;
    static json lastScript = json::object();
    std::lock_guard lock(mutex);
    if (text != lastText) {
        json script = json::parse(text, nullptr, false);
        lastScript = script.is_object() ? script : json::object();
        lastText = text;
    }
    return lastScript;
}

std::mutex g_logMutex;

void logRequest(const httplib::Request &request)
{
    const std::string path = envOr("FAKE_LLAMA_LOG");
    if (path.empty())
        return;
    json entry = json::object();
    entry["method"] = request.method;
    entry["path"] = request.path;
    entry["authorization"] = request.get_header_value("Authorization");
    entry["content_type"] = request.get_header_value("Content-Type");
    entry["body"] = request.body;
    std::lock_guard lock(g_logMutex);
    std::ofstream out(path, std::ios::app);
    out << entry.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
}

std::string chunkLine(const json &delta, const json &finishReason)
{
    json chunk = {{"id", "chatcmpl-fake"}, {"object", "chat.completion.chunk"}, {"model", "fake"}};
    chunk["choices"] = json::array({{{"index", 0}, {"delta", delta}, {"finish_reason", finishReason}}});
    return "data: " + chunk.dump();
}

std::vector<std::string> streamLines(const json &answer)
{
    std::vector<std::string> lines;
    if (answer.contains("lines")) {
        for (const json &line : answer["lines"])
            lines.push_back(line.get<std::string>());
        return lines;
    }
    lines.push_back(chunkLine({{"role", "assistant"}, {"content", nullptr}}, nullptr));
    for (const json &piece : answer.value("chunks", json::array()))
        lines.push_back(chunkLine({{"content", piece}}, nullptr));
    const json finish = answer.contains("finish_reason") ? answer["finish_reason"] : json("stop");
    lines.push_back(chunkLine(json::object(), finish));
    if (answer.value("done", true))
        lines.push_back("data: [DONE]");
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    std::string model, host = "127.0.0.1";
    int port = 8080, ngl = 0;
    std::ostringstream commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        commandLine << (i > 1 ? " " : "") << arg;
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "missing value for " << arg << "\n";
                std::exit(2);
            }
            commandLine << " " << argv[i + 1];
            return argv[++i];
        };
        if (arg == "-m")
            model = next();
        else if (arg == "--port")
            port = std::stoi(next());
        else if (arg == "--host")
            host = next();
        else if (arg == "-ngl")
            ngl = std::stoi(next());
        else if (arg == "-c" || arg == "-np" || arg == "--reasoning" || arg == "--cache-ram")
            next();
        else if (arg != "--jinja" && arg != "--no-webui") {
            std::cerr << "unknown argument " << arg << "\n";
            return 2;
        }
    }
    std::cout << "fake-llama-server args: " << commandLine.str() << std::endl;
    if (const std::string starts = envOr("FAKE_LLAMA_STARTS"); !starts.empty())
        std::ofstream(starts, std::ios::app) << "start " << ::getpid() << std::endl;
    if (model.empty() || !std::ifstream(model).good()) {
        std::cerr << "error: failed to open model file '" << model << "'" << std::endl;
        return 1;
    }

    const json script = readScript();
    const std::string key = envOr("LLAMA_API_KEY");
    const auto started = steady_clock::now();
    const auto loadTime = milliseconds(script.value("load_ms", 0));
    const int failAbove = script.value("fail_if_ngl_above", -1);

    httplib::Server server;
    std::atomic<int> requestCount{0};
    auto authorized = [&key](const httplib::Request &request) {
        return key.empty() || request.get_header_value("Authorization") == "Bearer " + key;
    };
    auto unauthorized = [](httplib::Response &response) {
        response.status = 401;
        response.set_content(R"({"error":{"code":401,"message":"Invalid API Key","type":"authentication_error"}})",
                             "application/json");
    };

    server.Get("/health", [&](const httplib::Request &request, httplib::Response &response) {
        logRequest(request);
        if (steady_clock::now() - started < loadTime) {
            response.status = 503;
            response.set_content(R"({"error":{"code":503,"message":"Loading model","type":"unavailable_error"}})",
                                 "application/json");
            return;
        }
        response.set_content(R"({"status":"ok"})", "application/json");
    });
    server.Get("/props", [&](const httplib::Request &request, httplib::Response &response) {
        logRequest(request);
        if (!authorized(request))
            return unauthorized(response);
        response.set_content(R"({"total_slots":1,"build_info":"fake"})", "application/json");
    });
    server.Post("/v1/chat/completions", [&](const httplib::Request &request, httplib::Response &response) {
        logRequest(request);
        if (!authorized(request))
            return unauthorized(response);
        const json responses = readScript().value("responses", json::array());
        const int index = requestCount++;
        json answer = json::object({{"chunks", {"Hello"}}});
        if (!responses.empty())
            answer = responses[std::min<std::size_t>(index, responses.size() - 1)];

        if (answer.contains("status") && answer["status"].get<int>() != 200) {
            response.status = answer["status"].get<int>();
            response.set_content(answer.value("body", std::string()),
                                 answer.value("content_type", std::string("application/json")).c_str());
            return;
        }
        const auto lines = streamLines(answer);
        const auto delay = milliseconds(answer.value("delay_ms", 0));
        const auto stall = milliseconds(answer.value("stall_ms", 0));
        const bool endless = answer.value("endless", false);
        response.set_chunked_content_provider(
            "text/event-stream",
            [lines, delay, stall, endless, next = std::size_t(0)](std::size_t, httplib::DataSink &sink) mutable {
                if (stall.count() > 0) {
                    std::this_thread::sleep_for(stall);
                    sink.done();
                    return true;
                }
                if (next >= lines.size()) {
                    if (!endless) {
                        sink.done();
                        return true;
                    }
                    next = 0;
                }
                if (delay.count() > 0 && next > 0)
                    std::this_thread::sleep_for(delay);
                const std::string line = lines[next++] + "\n";
                return sink.write(line.data(), line.size());
            });
    });

    if (failAbove >= 0 && ngl > failAbove) {
        std::thread([loadTime, ngl] {
            std::this_thread::sleep_for(loadTime / 2);
            std::cerr << "error: out of device memory loading with -ngl " << ngl << std::endl;
            std::_Exit(1);
        }).detach();
    }
    if (script.contains("die_after_ready_ms")) {
        const auto after = loadTime + milliseconds(script["die_after_ready_ms"].get<int>());
        const int code = script.value("die_exit_code", 3);
        std::thread([after, code] {
            std::this_thread::sleep_for(after);
            std::cerr << "fatal: server died" << std::endl;
            std::_Exit(code);
        }).detach();
    }
    // As a real server loading a large model before it listens: the port may be taken meanwhile.
    std::this_thread::sleep_for(milliseconds(script.value("bind_delay_ms", 0)));
    if (!server.bind_to_port(host.c_str(), port)) {
        std::cerr << "error: could not bind to " << host << ":" << port << std::endl;
        return 1;
    }
    std::cout << "server listening on " << host << ":" << port << " (pid " << ::getpid() << ")" << std::endl;
    server.listen_after_bind();
    return 0;
}
