#pragma once

#include <QObject>

#include <memory>

namespace velkarion::core {

// Turns the system's polite requests to end the process (SIGTERM, SIGINT, SIGHUP on Linux) into
// a signal on the UI thread, so the application can quit in order instead of losing writes.
// One per process.
class TerminationWatcher final : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

Q_SIGNALS:
    void terminationRequested();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velkarion::core
