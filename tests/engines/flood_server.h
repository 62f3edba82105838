#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

namespace velkarion::test {

// A peer that answers every connection with `prefix` and then `filler` over and over, as fast
// as the client takes it, until the client goes away or `limit` bytes were sent. Only a little
// is ever queued on our side, so what the client holds is what the client chose to keep.
class FloodServer final
{
public:
    FloodServer(QByteArray prefix, QByteArray filler, qint64 limit)
        : m_prefix(std::move(prefix))
        , m_filler(std::move(filler))
        , m_limit(limit)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            socket->write(m_prefix);
            m_sent += m_prefix.size();
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { refill(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            refill(socket);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    qint64 sent() const { return m_sent; }

private:
    void refill(QTcpSocket *socket)
    {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024
               && m_sent < m_limit) {
            socket->write(m_filler);
            m_sent += m_filler.size();
        }
        if (m_sent >= m_limit && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_prefix;
    QByteArray m_filler;
    qint64 m_limit;
    qint64 m_sent = 0;
};

} // namespace velkarion::test
