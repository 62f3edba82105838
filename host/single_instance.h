#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;

namespace velkarion::host {

// One running instance per data folder. The first start listens on a local socket named by the
// folder's instance key; a later start asks it to show its window and then ends. Only the same
// user can reach the socket. Lives on the UI thread.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the instance; false when another one runs and was told to
    // show itself (or did not answer within `limit`).
    bool claim(std::chrono::milliseconds limit);
    const QString &key() const { return m_key; }

Q_SIGNALS:
    // Another start asked for the window.
    void showRequested();

private:
    QString m_key;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace velkarion::host
