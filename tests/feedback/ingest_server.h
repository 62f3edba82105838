#pragma once

#include "test_tls.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace velkarion::test {

// An HTTPS ingest service on 127.0.0.1 with scripted answers, reached through a TCP front door
// that can cut connections before anything is answered. Runs on its own threads; every method
// may be called from the test thread at any time.
class IngestServer final
{
public:
    struct Answer
    {
        int status = 200;
        // held before answering; the answer is then `status`
        std::chrono::milliseconds delay{0};
        // The post reaches the service, then its connection is closed without an answer
        // (recorded with status 0, never a delivery).
        bool cut = false;
    };

    struct Request
    {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> headers;
        std::string body;
        std::string eventId;
        int status = 0;
    };

    explicit IngestServer(const TestCertificates &certificates);
    ~IngestServer();
    IngestServer(const IngestServer &) = delete;
    IngestServer &operator=(const IngestServer &) = delete;

    int port() const { return m_frontPort; }
    QString eventsUrl() const;

    // The answers to the next posts, in order; after them every post gets `fallback`.
    void script(std::deque<Answer> answers);
    void setFallback(Answer answer);
    // Each post gets a random answer: `drop` of the connections are cut on arrival, the rest
    // answered 2xx or 5xx (some of those after a delay past the client's limit) by the weights.
    struct Chaos
    {
        double drop = 0;
        double serverError = 0;
        double slow = 0;
        std::chrono::milliseconds slowDelay{0};
        unsigned seed = 1;
    };
    void setChaos(std::optional<Chaos> chaos);
    // GETs go here; without one, 404.
    void setGetHandler(std::function<void(const httplib::Request &, httplib::Response &)> handler);

    std::vector<Request> requests() const;
    // Per event id: how many posts of it were answered 2xx, and how many arrived after one was.
    // requests() lists posts in the order they arrived, answered or not (status 0).
    std::map<std::string, int> delivered() const;
    int postsAfterDelivery() const;
    // Posts that have reached the service, answered, cut or not yet answered.
    int arrivals() const { return m_arrivals; }
    // Blocks the caller until `count` posts have been answered or cut, or `limit` passes.
    bool waitForPosts(size_t count, std::chrono::milliseconds limit) const;

private:
    Answer nextAnswer();
    void runFrontDoor();
    void pump(int client, bool drop);

    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    int m_frontSocket = -1;
    int m_frontPort = 0;
    std::thread m_frontThread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_arrivals{0};
    std::vector<std::thread> m_pumps;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Answer> m_script;
    Answer m_fallback;
    std::optional<Chaos> m_chaos;
    std::mt19937 m_random;
    std::function<void(const httplib::Request &, httplib::Response &)> m_getHandler;
    std::vector<Request> m_requests;
    std::map<std::string, int> m_delivered;
    // The front door's own ports towards the service whose answers are cut.
    std::set<int> m_cutPorts;
    int m_postsAfterDelivery = 0;
    int m_answered = 0;
};

} // namespace velkarion::test
