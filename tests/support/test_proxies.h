#pragma once

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <functional>
#include <memory>

namespace qovtest {

/// What both test proxies share: a listener on 127.0.0.1, the "host:port" each tunnel was asked
/// for, and the tunnel itself, which takes every host name to 127.0.0.1 (a server reached as
/// "nas.test" answers only through the proxy).
class TunnelProxy : public QObject
{
public:
    TunnelProxy()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                serve(client);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    const QStringList &asked() const { return m_asked; }

protected:
    virtual void serve(QTcpSocket *client) = 0;

    /// Connects to 127.0.0.1:`port` for `target`; once it stands, sends `reply` to the client,
    /// then `early` (what the client sent ahead) and everything after both ways. `onPiped`
    /// runs when the pipe starts.
    void tunnel(QTcpSocket *client, const QString &target, quint16 port, QByteArray reply,
                std::shared_ptr<QByteArray> early, std::function<void()> onPiped)
    {
        m_asked << target;
        auto *upstream = new QTcpSocket(client);
        QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, reply, early, onPiped] {
            onPiped();
            client->write(reply);
            upstream->write(*early);
            early->clear();
            upstream->write(client->readAll());
            QObject::connect(client, &QTcpSocket::readyRead, upstream,
                             [client, upstream] { upstream->write(client->readAll()); });
            QObject::connect(upstream, &QTcpSocket::readyRead, client,
                             [client, upstream] { client->write(upstream->readAll()); });
            QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            QObject::connect(client, &QTcpSocket::disconnected, upstream,
                             [upstream] { upstream->disconnectFromHost(); });
        });
        upstream->connectToHost(QHostAddress::LocalHost, port);
    }

private:
    QTcpServer m_server;
    QStringList m_asked;
};

/// A SOCKS5 proxy (no authentication, CONNECT only).
class SocksProxy : public TunnelProxy
{
protected:
    void serve(QTcpSocket *client) override
    {
        auto buffer = std::make_shared<QByteArray>();
        auto stage = std::make_shared<int>(0); // 0 greeting, 1 request, 2 connecting, 3 piped
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, buffer, stage] {
            if (*stage >= 2)
                return; // kept until the upstream connection stands, then piped
            *buffer += client->readAll();
            if (*stage == 0) { // version, methods
                if (buffer->size() < 2 || buffer->size() < 2 + quint8(buffer->at(1)))
                    return;
                buffer->remove(0, 2 + quint8(buffer->at(1)));
                client->write(QByteArray("\x05\x00", 2));
                *stage = 1;
            }
            // CONNECT request: 05 01 00 ATYP address port
            if (buffer->size() < 5)
                return;
            const quint8 atyp = quint8(buffer->at(3));
            qsizetype length = 0;
            QString host;
            if (atyp == 3) {
                length = 5 + quint8(buffer->at(4)) + 2;
                if (buffer->size() < length)
                    return;
                host = QString::fromLatin1(buffer->mid(5, quint8(buffer->at(4))));
            } else if (atyp == 1) {
                length = 4 + 4 + 2;
                if (buffer->size() < length)
                    return;
                host = QHostAddress(qFromBigEndian<quint32>(buffer->constData() + 4)).toString();
            } else {
                client->abort();
                return;
            }
            const quint16 port = qFromBigEndian<quint16>(buffer->constData() + length - 2);
            buffer->remove(0, length);
            *stage = 2;
            tunnel(client, QStringLiteral("%1:%2").arg(host).arg(port), port,
                   QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10), buffer, [stage] { *stage = 3; });
        });
    }
};

/// An HTTP proxy that only tunnels (CONNECT, as for https).
class ConnectProxy : public TunnelProxy
{
protected:
    void serve(QTcpSocket *client) override
    {
        auto head = std::make_shared<QByteArray>();
        auto asked = std::make_shared<bool>(false);
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, head, asked] {
            if (*asked)
                return;
            *head += client->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> line = head->left(head->indexOf("\r\n")).split(' ');
            if (line.size() < 2 || line.first() != "CONNECT") {
                client->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            *asked = true;
            const QByteArray target = line.at(1);
            head->remove(0, end + 4); // what follows the head goes through the tunnel
            tunnel(client, QString::fromLatin1(target), target.mid(target.lastIndexOf(':') + 1).toUShort(),
                   "HTTP/1.1 200 Connection established\r\n\r\n", head, [] {});
        });
    }
};

} // namespace qovtest
