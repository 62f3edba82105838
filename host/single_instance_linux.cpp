#include "single_instance.h"

#include "common/instance_key.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace velkarion::host {

namespace {

constexpr char kShowRequest[] = "show\n";

} // namespace

struct SingleInstance::Private
{
    std::unique_ptr<QLocalServer> server;
};

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , d(std::make_unique<Private>())
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::keyForHome(const QString &home)
{
    // Linux paths are case-sensitive: folders that differ in letter case are two homes.
    return QString::fromStdU16String(instanceKey(home.toStdU16String(), HomeCase::Keep));
}

void SingleInstance::setMainWindow(QWidget &)
{
    // The socket is the meeting point; the window needs no mark.
}

bool SingleInstance::claim(std::chrono::milliseconds limit)
{
    // Two starts at the same moment must not both decide they are first.
    QLockFile lock(QDir::temp().filePath(m_key + QStringLiteral(".lock")));
    lock.setStaleLockTime(0);
    lock.tryLock(int(limit.count())); // a stuck start must not keep this one from running

    QLocalSocket first;
    first.connectToServer(m_key);
    // Before the event loop runs; nothing else waits on this thread yet.
    if (first.waitForConnected(int(limit.count()))) {
        first.write(kShowRequest);
        first.waitForBytesWritten(int(limit.count()));
        first.disconnectFromServer();
        return false;
    }

    // No one answers: a socket left by a crashed instance is removed.
    QLocalServer::removeServer(m_key);
    d->server = std::make_unique<QLocalServer>();
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    // Without the socket this instance still runs; it just cannot be found by the next one.
    if (!d->server->listen(m_key))
        return true;
    connect(d->server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = d->server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains('\n'))
                    Q_EMIT showRequested();
            });
        }
    });
    return true;
}

} // namespace velkarion::host
