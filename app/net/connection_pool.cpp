#include "net/connection_pool.h"

#include "net/http_wire.h"

#include <QAbstractSocket>

QString ConnectionPool::keyOf(const QUrl &url)
{
    return url.scheme() + u'|' + url.host(QUrl::FullyEncoded) + u'|' + QString::number(httpPort(url));
}

QAbstractSocket *ConnectionPool::take(const QString &key)
{
    while (QAbstractSocket *socket = m_idle.take(key)) {
        socket->disconnect(this);
        // One that closed, or says something unasked, is of no use for the next answer.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
            socket->setParent(nullptr);
            return socket;
        }
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

void ConnectionPool::give(const QString &key, QAbstractSocket *socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState || m_idle.count(key) >= kIdlePerServer) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    const auto drop = [this, socket] {
        // Closed by the server while idle, or sending what nobody asked for: gone for good.
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if (it.value() == socket) {
                m_idle.erase(it);
                break;
            }
        }
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QAbstractSocket::disconnected, this, drop);
    connect(socket, &QAbstractSocket::readyRead, this, drop);
    m_idle.insert(key, socket);
}

void ConnectionPool::letGo(ConnectionPool *pool, const QString &key, QAbstractSocket *socket, QObject *owner, bool keep)
{
    if (!socket)
        return;
    socket->disconnect(owner);
    if (keep && pool) {
        pool->give(key, socket);
        return;
    }
    socket->abort();
    socket->setParent(nullptr);
    socket->deleteLater(); // it may be emitting the signal that brought us here
}

void ConnectionPool::clear()
{
    for (QAbstractSocket *socket : std::as_const(m_idle)) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_idle.clear();
}
