#include "write_faults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_armed{false};
std::mutex g_mutex;
std::string g_prefix;
long long g_budget = 0;
int g_refusals = 0;

bool refuse(int fd, size_t size)
{
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    const std::string path(target, size_t(length));
    std::lock_guard lock(g_mutex);
    if (g_prefix.empty() || path.compare(0, g_prefix.size(), g_prefix) != 0)
        return false;
    if (static_cast<long long>(size) <= g_budget) {
        g_budget -= static_cast<long long>(size);
        return false;
    }
    g_budget = 0;
    ++g_refusals;
    return true;
}

} // namespace

// Takes the place of the C library's write() for the whole test program; the system call is
// made directly, so nothing else changes.
extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    if (g_armed.load(std::memory_order_acquire) && refuse(fd, size)) {
        errno = ENOSPC;
        return -1;
    }
    return ::syscall(SYS_write, fd, data, size);
}

namespace velkarion::test {

DiskFullBelow::DiskFullBelow(const QString &folder, qint64 bytes)
{
    QDir().mkpath(folder);
    std::lock_guard lock(g_mutex);
    const QString canonical = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    g_prefix = QFile::encodeName(canonical).toStdString();
    g_budget = bytes;
    g_refusals = 0;
    g_armed.store(true, std::memory_order_release);
}

DiskFullBelow::~DiskFullBelow()
{
    g_armed.store(false, std::memory_order_release);
    std::lock_guard lock(g_mutex);
    g_prefix.clear();
}

int DiskFullBelow::refusals() const
{
    std::lock_guard lock(g_mutex);
    return g_refusals;
}

} // namespace velkarion::test
