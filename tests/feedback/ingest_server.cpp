#include "ingest_server.h"

#include "core/json.h"

#include <httplib.h>

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace velkarion::test {

IngestServer::IngestServer(const TestCertificates &certificates)
    : m_server(std::make_unique<httplib::SSLServer>(
          QFile::encodeName(certificates.certFile).constData(),
          QFile::encodeName(certificates.keyFile).constData()))
{
    if (!m_server->is_valid())
        throw std::runtime_error("the test server cannot use its certificate");
    m_server->Post(".*", [this](const httplib::Request &request, httplib::Response &response) {
        Request seen{request.method, request.path, {}, request.body, {}, 0};
        for (const auto &[name, value] : request.headers)
            seen.headers.emplace(name, value);
        if (const auto event = core::decodeJson(QByteArray::fromStdString(request.body));
            event && event->is_object() && event->contains("id") && (*event)["id"].is_string())
            seen.eventId = (*event)["id"].get<std::string>();
        size_t index = 0;
        {
            // Judged on arrival: a slow answer to an earlier post may be written after this one.
            std::unique_lock lock(m_mutex);
            if (m_delivered.count(seen.eventId) > 0 && m_delivered[seen.eventId] > 0)
                ++m_postsAfterDelivery;
            index = m_requests.size();
            m_requests.push_back(seen);
            ++m_arrivals;
        }
        const Answer answer = nextAnswer();
        if (answer.cut) {
            // The front door drops whatever the service writes back on this connection.
            std::unique_lock lock(m_mutex);
            m_cutPorts.insert(request.remote_port);
            ++m_answered;
            m_changed.notify_all();
            return;
        }
        if (answer.delay.count() > 0)
            std::this_thread::sleep_for(answer.delay);
        response.status = answer.status;
        response.set_content("{}", "application/json");
        std::unique_lock lock(m_mutex);
        m_requests[index].status = answer.status;
        // A late answer reaches nobody when the client gave up before it was written; such
        // answers are never successes here.
        if (answer.status >= 200 && answer.status <= 299)
            ++m_delivered[seen.eventId];
        ++m_answered;
        m_changed.notify_all();
    });
    m_server->Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
        std::function<void(const httplib::Request &, httplib::Response &)> handler;
        {
            std::unique_lock lock(m_mutex);
            m_requests.push_back({request.method, request.path, {}, {}, {}, 0});
            handler = m_getHandler;
        }
        if (handler)
            handler(request, response);
        else
            response.status = 404;
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the test server cannot listen");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() before the loop runs would be missed and the join would wait for ever.
    while (!m_server->is_running())
        std::this_thread::yield();

    m_frontSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (m_frontSocket < 0 || ::bind(m_frontSocket, reinterpret_cast<sockaddr *>(&address), size) != 0
        || ::listen(m_frontSocket, 16) != 0
        || ::getsockname(m_frontSocket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("the front door cannot listen");
    m_frontPort = ntohs(address.sin_port);
    m_frontThread = std::thread([this] { runFrontDoor(); });
}

IngestServer::~IngestServer()
{
    m_stopping = true;
    ::shutdown(m_frontSocket, SHUT_RDWR);
    m_frontThread.join();
    ::close(m_frontSocket);
    m_server->stop();
    m_thread.join();
    for (std::thread &pump : m_pumps)
        pump.join();
}

QString IngestServer::eventsUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/v1/events").arg(m_frontPort);
}

void IngestServer::script(std::deque<Answer> answers)
{
    std::unique_lock lock(m_mutex);
    m_script = std::move(answers);
}

void IngestServer::setFallback(Answer answer)
{
    std::unique_lock lock(m_mutex);
    m_fallback = answer;
}

void IngestServer::setChaos(std::optional<Chaos> chaos)
{
    std::unique_lock lock(m_mutex);
    m_chaos = chaos;
    if (chaos)
        m_random.seed(chaos->seed);
}

void IngestServer::setGetHandler(
    std::function<void(const httplib::Request &, httplib::Response &)> handler)
{
    std::unique_lock lock(m_mutex);
    m_getHandler = std::move(handler);
}

IngestServer::Answer IngestServer::nextAnswer()
{
    std::unique_lock lock(m_mutex);
    if (!m_script.empty()) {
        const Answer answer = m_script.front();
        m_script.pop_front();
        return answer;
    }
    if (m_chaos) {
        const double roll = std::uniform_real_distribution<double>(0, 1)(m_random);
        if (roll < m_chaos->serverError)
            return {500 + int(m_random() % 4), std::chrono::milliseconds(0)};
        if (roll < m_chaos->serverError + m_chaos->slow)
            return {503, m_chaos->slowDelay};
        return {m_random() % 2 ? 200 : 202, std::chrono::milliseconds(0)};
    }
    return m_fallback;
}

std::vector<IngestServer::Request> IngestServer::requests() const
{
    std::unique_lock lock(m_mutex);
    return m_requests;
}

std::map<std::string, int> IngestServer::delivered() const
{
    std::unique_lock lock(m_mutex);
    return m_delivered;
}

int IngestServer::postsAfterDelivery() const
{
    std::unique_lock lock(m_mutex);
    return m_postsAfterDelivery;
}

bool IngestServer::waitForPosts(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] {
        return size_t(m_answered) >= count;
    });
}

void IngestServer::runFrontDoor()
{
    while (!m_stopping) {
        const int client = ::accept(m_frontSocket, nullptr, nullptr);
        if (client < 0)
            return;
        bool drop = false;
        {
            std::unique_lock lock(m_mutex);
            if (m_chaos)
                drop = std::uniform_real_distribution<double>(0, 1)(m_random) < m_chaos->drop;
        }
        m_pumps.emplace_back([this, client, drop] { pump(client, drop); });
    }
}

// Copies bytes both ways between a client and the server; a dropped connection is reset as
// soon as the client has said something, before the server hears of it.
void IngestServer::pump(int client, bool drop)
{
    char buffer[16 * 1024];
    if (drop) {
        pollfd waitFor{client, POLLIN, 0};
        ::poll(&waitFor, 1, 5000);
        ::recv(client, buffer, sizeof(buffer), 0);
        linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        ::close(client);
        return;
    }
    const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(m_port));
    if (upstream < 0
        || ::connect(upstream, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(client);
        if (upstream >= 0)
            ::close(upstream);
        return;
    }
    sockaddr_in own{};
    socklen_t ownLength = sizeof(own);
    ::getsockname(upstream, reinterpret_cast<sockaddr *>(&own), &ownLength);
    const int ownPort = ntohs(own.sin_port);
    const auto answerIsCut = [this, ownPort] {
        std::unique_lock lock(m_mutex);
        return m_cutPorts.count(ownPort) > 0;
    };
    pollfd ends[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    bool open = true;
    while (open && !m_stopping) {
        if (::poll(ends, 2, 200) < 0)
            break;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::recv(ends[i].fd, buffer, sizeof(buffer), 0);
            if (got <= 0 || (i == 1 && answerIsCut())) {
                open = false;
                break;
            }
            const int to = ends[1 - i].fd;
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t n = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
                if (n <= 0) {
                    open = false;
                    break;
                }
                sent += n;
            }
        }
    }
    ::close(client);
    ::close(upstream);
}

} // namespace velkarion::test
