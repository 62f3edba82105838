#include "desktop_session.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

#include <dbus/dbus.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velkarion::e2e {

namespace {

constexpr int kStartMs = 30000;
constexpr int kStopMs = 10000;
const char *const kLauncher = "/usr/libexec/at-spi-bus-launcher";

// The accessibility bus's address from its launcher, started on demand by the session bus.
QString askAccessibilityBus(const QString &sessionBus, QString &error)
{
    DBusError failure;
    dbus_error_init(&failure);
    DBusConnection *connection = dbus_connection_open_private(sessionBus.toUtf8().constData(), &failure);
    QString address;
    if (connection && dbus_bus_register(connection, &failure)) {
        DBusMessage *call = dbus_message_new_method_call(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        DBusMessage *reply
            = dbus_connection_send_with_reply_and_block(connection, call, kStartMs, &failure);
        const char *text = nullptr;
        if (reply && dbus_message_get_args(reply, &failure, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
            address = QString::fromUtf8(text);
        if (reply)
            dbus_message_unref(reply);
        dbus_message_unref(call);
    }
    if (address.isEmpty())
        error = QStringLiteral("no accessibility bus: %1").arg(QString::fromUtf8(failure.message));
    dbus_error_free(&failure);
    if (connection) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    return address;
}

void stopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(kStopMs);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        ::usleep(10000);
    }
}

} // namespace

DesktopSession::~DesktopSession()
{
    for (auto it = m_daemons.rbegin(); it != m_daemons.rend(); ++it) {
        stopProcess(it->pid);
        if (it->out >= 0)
            ::close(it->out);
    }
}

bool DesktopSession::spawn(const std::vector<QString> &argv, Daemon &daemon)
{
    const QString program = QStandardPaths::findExecutable(argv.front());
    if (program.isEmpty()) {
        m_programMissing = true;
        m_error = QStringLiteral("%1 is not installed").arg(argv.front());
        return false;
    }
    // Everything the child needs is prepared here: after fork it may only make system calls.
    std::vector<QByteArray> storage { QFile::encodeName(program) };
    for (std::size_t i = 1; i < argv.size(); ++i)
        storage.push_back(argv[i].toLocal8Bit());
    std::vector<char *> args;
    for (QByteArray &arg : storage)
        args.push_back(arg.data());
    args.push_back(nullptr);
    // Daemon chatter goes to a file next to the sockets, where a failed run can be looked at.
    const QByteArray logPath = QFile::encodeName(
        m_runtime.filePath(argv.front().section(QLatin1Char('/'), -1) + QStringLiteral(".log")));

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("pipe failed");
        return false;
    }
    const pid_t parent = ::getpid();
    daemon.pid = ::fork();
    if (daemon.pid == 0) {
        // A test run that is killed must not leave its desktop behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const int log = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(null, STDIN_FILENO);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::execv(args.front(), args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (daemon.pid < 0) {
        ::close(pipeFds[0]);
        m_error = QStringLiteral("cannot run %1: %2").arg(argv.front(), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    daemon.out = pipeFds[0];
    m_daemons.push_back(daemon);
    return true;
}

bool DesktopSession::readLine(const Daemon &daemon, QString &line)
{
    QByteArray text;
    QDeadlineTimer deadline(kStartMs);
    while (!text.contains('\n')) {
        pollfd fd { daemon.out, POLLIN, 0 };
        const int ready = ::poll(&fd, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[256];
        const ssize_t got = ::read(daemon.out, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        text.append(buffer, got);
    }
    line = QString::fromLocal8Bit(text.left(text.indexOf('\n'))).trimmed();
    return !line.isEmpty();
}

bool DesktopSession::start()
{
    if (!m_runtime.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Xvfb picks a free display itself and names it on the descriptor given.
    Daemon x;
    if (!spawn({ QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QStringLiteral("1"),
                 QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp") }, x))
        return false;
    QString number;
    if (!readLine(x, number)) {
        m_error = QStringLiteral("Xvfb did not report a display");
        return false;
    }
    m_display = QLatin1Char(':') + number;
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    // The accessibility bus keeps its switch in the user's settings; a test desktop starts with
    // it off and never changes the machine's stored one.
    qputenv("GSETTINGS_BACKEND", "memory");

    Daemon bus;
    if (!spawn({ QStringLiteral("dbus-daemon"), QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1") }, bus))
        return false;
    if (!readLine(bus, m_busAddress)) {
        m_error = QStringLiteral("dbus-daemon did not report its address");
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toLocal8Bit());

    // The session bus starts at-spi2-core's bus launcher on the first question for the
    // accessibility bus; once it answers, toolkits find it there as on a desktop.
    if (!QFile::exists(QLatin1String(kLauncher))) {
        m_error = QStringLiteral("%1 is missing (package at-spi2-core)").arg(QLatin1String(kLauncher));
        m_programMissing = true;
        return false;
    }
    m_accessibilityAddress = askAccessibilityBus(m_busAddress, m_error);
    return !m_accessibilityAddress.isEmpty();
}

void DesktopSession::addTo(QProcessEnvironment &env) const
{
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

} // namespace velkarion::e2e
