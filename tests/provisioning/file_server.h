#pragma once

#include "test_tls.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace velkarion::test {

// An HTTPS file server on 127.0.0.1 that honours "Range: bytes=N-" (a 206 with Content-Range)
// and can be told to misbehave. Runs on its own thread; every method may be called from the
// test thread at any time.
class FileServer final
{
public:
    enum class Fault {
        None,
        IgnoreRange,    // 200 with the whole file, whatever the Range
        WrongTotal,     // Content-Range with the total plus one
        MissingRange,   // 206 without Content-Range
        DoubleRange,    // 206 with two Content-Range headers
        TooMany,        // the body runs past the file's end
        WrongLength,    // 200 declaring a length one more than the file's
        Status,         // answers every file request with faultStatus
    };

    struct Request
    {
        std::string path;
        std::string range;
        std::chrono::steady_clock::time_point at;
    };

    explicit FileServer(const TestCertificates &certificates);
    ~FileServer();
    FileServer(const FileServer &) = delete;
    FileServer &operator=(const FileServer &) = delete;

    QString baseUrl() const;
    void serve(const std::string &path, std::string content);
    // `to` is a path on this server or an absolute URL.
    void redirect(const std::string &from, const std::string &to);
    void setFault(Fault fault, int status = 0);
    // Responses close the connection when they reach the next of these file positions (in
    // increasing order), one position per response.
    void dropAt(std::deque<size_t> positions);
    // Bodies declare their length instead of coming in chunks (the default).
    void setLengthFraming(bool on);
    // A pause after every 16 KiB sent, to keep a transfer running.
    void setPause(std::chrono::milliseconds pause);
    // Responses stop at this file position and wait, connection open, until release(): a
    // transfer caught in the middle for as long as a test needs.
    void holdAt(size_t position);
    void release();
    // How many responses wait at the hold now.
    int held() const;
    std::vector<Request> requests() const;
    int dropsDone() const;

private:
    // Trims `piece` to end at the hold; at the hold, waits for release(). False when the
    // server is stopping.
    bool passHold(size_t from, size_t &piece);

    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const std::string>> m_files;
    std::map<std::string, std::string> m_redirects;
    Fault m_fault = Fault::None;
    int m_faultStatus = 0;
    std::deque<size_t> m_drops;
    int m_dropsDone = 0;
    std::chrono::milliseconds m_pause{0};
    bool m_lengthFraming = false;
    std::optional<size_t> m_holdAt;
    int m_held = 0;
    bool m_stopping = false;
    std::condition_variable m_released;
    std::vector<Request> m_requests;
};

} // namespace velkarion::test
