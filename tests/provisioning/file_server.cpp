#include "file_server.h"

#include <httplib.h>

#include <QFile>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace velkarion::test {

namespace {

constexpr size_t kPiece = 16 * 1024;

std::optional<size_t> rangeStart(const std::string &header)
{
    const std::string prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0 || header.empty() || header.back() != '-')
        return std::nullopt;
    return size_t(std::stoull(header.substr(prefix.size(), header.size() - prefix.size() - 1)));
}

} // namespace

FileServer::FileServer(const TestCertificates &certificates)
    : m_server(std::make_unique<httplib::SSLServer>(
          QFile::encodeName(certificates.certFile).constData(),
          QFile::encodeName(certificates.keyFile).constData()))
{
    if (!m_server->is_valid())
        throw std::runtime_error("the test server cannot use its certificate");
    m_server->Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
        std::unique_lock lock(m_mutex);
        const std::string range = request.get_header_value("Range");
        m_requests.push_back({request.path, range, std::chrono::steady_clock::now()});
        if (const auto to = m_redirects.find(request.path); to != m_redirects.end()) {
            response.status = 302;
            const bool absolute = to->second.rfind("http", 0) == 0;
            response.set_header("Location", absolute ? to->second : baseUrl().toStdString() + to->second);
            return;
        }
        const auto found = m_files.find(request.path);
        if (found == m_files.end() || m_fault == Fault::Status) {
            response.status = found == m_files.end() ? 404 : m_faultStatus;
            response.set_content("not here", "text/plain");
            return;
        }
        const std::shared_ptr<const std::string> file = found->second;
        const size_t size = file->size();
        const Fault fault = m_fault;
        if (fault == Fault::WrongLength && range.empty()) {
            response.status = 200;
            response.set_content(*file + "x", "application/octet-stream");
            return;
        }
        size_t offset = 0;
        if (const auto start = rangeStart(range); start && fault != Fault::IgnoreRange)
            offset = std::min(*start, size);
        if (offset > 0) {
            response.status = 206;
            const std::string total = std::to_string(fault == Fault::WrongTotal ? size + 1 : size);
            const std::string value = "bytes " + std::to_string(offset) + "-"
                                      + std::to_string(size - 1) + "/" + total;
            if (fault != Fault::MissingRange)
                response.set_header("Content-Range", value);
            if (fault == Fault::DoubleRange)
                response.set_header("Content-Range", value);
        } else {
            response.status = 200;
        }
        const size_t extra = fault == Fault::TooMany ? 4096 : 0;
        const size_t length = size - offset + extra;
        std::optional<size_t> dropAt;
        while (!m_drops.empty() && m_drops.front() <= offset)
            m_drops.pop_front();
        if (!m_drops.empty() && m_drops.front() < offset + length) {
            dropAt = m_drops.front() - offset;
            m_drops.pop_front();
            ++m_dropsDone;
        }
        const std::chrono::milliseconds pause = m_pause;
        const bool lengthFraming = m_lengthFraming;
        lock.unlock();
        // Sends the body from `sent` on, one piece at a time; false ends the connection.
        auto send = [this, file, offset, length, dropAt, pause](size_t sent, httplib::DataSink &sink) {
            size_t piece = std::min(kPiece, length - sent);
            if (dropAt)
                piece = std::min(piece, *dropAt - sent);
            const size_t from = offset + sent;
            if (!passHold(from, piece))
                return false;
            std::string bytes;
            if (from < file->size())
                bytes = file->substr(from, std::min(piece, file->size() - from));
            bytes.resize(piece, 'z');
            if (!sink.write(bytes.data(), bytes.size()))
                return false;
            if (dropAt && sent + piece >= *dropAt)
                return false;
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
            return true;
        };
        if (lengthFraming) {
            // The range is ours to answer: stop the library from applying it a second time.
            const_cast<httplib::Request &>(request).ranges.clear();
            response.set_content_provider(
                length, "application/octet-stream",
                [send](size_t sent, size_t, httplib::DataSink &sink) { return send(sent, sink); });
            return;
        }
        response.set_chunked_content_provider(
            "application/octet-stream", [send, length](size_t sent, httplib::DataSink &sink) {
                if (sent >= length) {
                    sink.done();
                    return true;
                }
                return send(sent, sink);
            });
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the test server cannot listen");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() before the loop runs would be missed and the join would wait for ever.
    while (!m_server->is_running())
        std::this_thread::yield();
}

FileServer::~FileServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
    m_server->stop();
    m_thread.join();
}

QString FileServer::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

void FileServer::serve(const std::string &path, std::string content)
{
    std::lock_guard lock(m_mutex);
    m_files[path] = std::make_shared<const std::string>(std::move(content));
}

void FileServer::redirect(const std::string &from, const std::string &to)
{
    std::lock_guard lock(m_mutex);
    m_redirects[from] = to;
}

void FileServer::setFault(Fault fault, int status)
{
    std::lock_guard lock(m_mutex);
    m_fault = fault;
    m_faultStatus = status;
}

void FileServer::dropAt(std::deque<size_t> positions)
{
    std::lock_guard lock(m_mutex);
    m_drops = std::move(positions);
}

void FileServer::setLengthFraming(bool on)
{
    std::lock_guard lock(m_mutex);
    m_lengthFraming = on;
}

void FileServer::setPause(std::chrono::milliseconds pause)
{
    std::lock_guard lock(m_mutex);
    m_pause = pause;
}

void FileServer::holdAt(size_t position)
{
    std::lock_guard lock(m_mutex);
    m_holdAt = position;
}

void FileServer::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_holdAt.reset();
    }
    m_released.notify_all();
}

int FileServer::held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

bool FileServer::passHold(size_t from, size_t &piece)
{
    std::unique_lock lock(m_mutex);
    if (m_holdAt && from >= *m_holdAt) {
        ++m_held;
        m_released.wait(lock, [this] { return !m_holdAt || m_stopping; });
        --m_held;
    } else if (m_holdAt && from + piece > *m_holdAt) {
        piece = *m_holdAt - from;
    }
    return !m_stopping;
}

std::vector<FileServer::Request> FileServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int FileServer::dropsDone() const
{
    std::lock_guard lock(m_mutex);
    return m_dropsDone;
}

} // namespace velkarion::test
