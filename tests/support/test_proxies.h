#pragma once

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <memory>

namespace qovtest {

/// A SOCKS5 proxy (no authentication, CONNECT only) that takes every host name to 127.0.0.1:
/// a server reached as "nas.test" answers only through it. Records the names asked for.
class SocksProxy : public QObject
{
public:
    SocksProxy()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                serve(client);
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    const QStringList &asked() const { return m_asked; }

private:
    void serve(QTcpSocket *client)
    {
        auto buffer = std::make_shared<QByteArray>();
        auto stage = std::make_shared<int>(0);
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, buffer, stage] {
            if (*stage == 3)
                return; // piped now
            *buffer += client->readAll();
            if (*stage == 2)
                return; // kept until the upstream connection stands
            if (*stage == 0) { // greeting: version, methods
                if (buffer->size() < 2 || buffer->size() < 2 + quint8(buffer->at(1)))
                    return;
                buffer->remove(0, 2 + quint8(buffer->at(1)));
                client->write(QByteArray("\x05\x00", 2));
                *stage = 1;
            }
            if (*stage == 1) { // CONNECT request: 05 01 00 ATYP addr port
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
                m_asked << QStringLiteral("%1:%2").arg(host).arg(port);
                *stage = 2;
                auto *upstream = new QTcpSocket(client);
                QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, buffer, stage] {
                    *stage = 3;
                    client->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
                    if (!buffer->isEmpty())
                        upstream->write(*buffer);
                    buffer->clear();
                    QObject::connect(client, &QTcpSocket::readyRead, upstream,
                                     [client, upstream] { upstream->write(client->readAll()); });
                    QObject::connect(upstream, &QTcpSocket::readyRead, client,
                                     [client, upstream] { client->write(upstream->readAll()); });
                    QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
                    QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
                });
                upstream->connectToHost(QHostAddress::LocalHost, port);
                return;
            }
        });
    }

    QTcpServer m_server;
    QStringList m_asked;
};

/// An HTTP proxy that only tunnels (CONNECT, as for https), taking every host name to
/// 127.0.0.1. Records the "host:port" each tunnel was asked for.
class ConnectProxy : public QObject
{
public:
    ConnectProxy()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                serve(client);
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    const QStringList &asked() const { return m_asked; }

private:
    void serve(QTcpSocket *client)
    {
        auto head = std::make_shared<QByteArray>();
        auto piped = std::make_shared<bool>(false);
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, head, piped] {
            if (*piped)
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
            const QByteArray target = line.at(1);
            m_asked << QString::fromLatin1(target);
            const quint16 port = target.mid(target.lastIndexOf(':') + 1).toUShort();
            const QByteArray early = head->mid(end + 4);
            *piped = true;
            auto *upstream = new QTcpSocket(client);
            QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, early] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                upstream->write(early);
                upstream->write(client->readAll());
                QObject::connect(client, &QTcpSocket::readyRead, upstream,
                                 [client, upstream] { upstream->write(client->readAll()); });
                QObject::connect(upstream, &QTcpSocket::readyRead, client,
                                 [client, upstream] { client->write(upstream->readAll()); });
                QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
                QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
            });
            upstream->connectToHost(QHostAddress::LocalHost, port);
        });
    }

    QTcpServer m_server;
    QStringList m_asked;
};

} // namespace qovtest
