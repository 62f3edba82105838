#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <vector>

namespace velkarion::e2e {

// A private desktop for one test run: a virtual X server, a D-Bus session bus and the
// accessibility bus on it, so a real application can be driven and read like a user's.
// Started before any toolkit object exists, hence plain processes rather than QProcess.
class DesktopSession
{
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // Starts every daemon; on failure says what went wrong in error() and returns false.
    bool start();
    const QString &error() const { return m_error; }
    // True when start() failed because a program of the desktop is not installed.
    bool programMissing() const { return m_programMissing; }

    QString display() const { return m_display; }
    // The variables a program on this desktop needs, added to `env`. start() has already
    // set the desktop's own ones (display, buses) for this process.
    void addTo(QProcessEnvironment &env) const;

private:
    struct Daemon
    {
        pid_t pid = -1;
        int out = -1;
    };
    bool spawn(const std::vector<QString> &argv, Daemon &daemon);
    bool readLine(const Daemon &daemon, QString &line);

    QTemporaryDir m_runtime;
    QString m_error;
    bool m_programMissing = false;
    QString m_display;
    QString m_busAddress;
    QString m_accessibilityAddress;
    std::vector<Daemon> m_daemons; // in start order; stopped in reverse
};

// The session the test program started before its tests.
DesktopSession &desktop();

} // namespace velkarion::e2e
