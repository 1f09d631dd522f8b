#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace {

const QByteArray kTaken = "ok\n";

} // namespace

QString SingleInstance::defaultName()
{
    const QString wanted = qEnvironmentVariable("QOV_INSTANCE_NAME");
    if (!wanted.isEmpty())
        return wanted;
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    const QByteArray who = (user + u'|' + QDir::homePath()).toUtf8();
    return QStringLiteral("nuvra-%1").arg(QString::fromLatin1(
        QCryptographicHash::hash(who, QCryptographicHash::Sha256).toHex().left(16)));
}

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const QByteArray &message, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message.left(kMaxMessage - 1) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < kTaken.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kTaken);
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    // Another start may be the running instance already. Asked first: a server limited to this
    // user is made aside and moved over the name, so listening would not fail on a name in use.
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(500))
            return false;
    }
    // Nobody answers: a socket left by a program that ended without closing it is taken over.
    QLocalServer::removeServer(m_name);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::take);
    return true;
}

void SingleInstance::take()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            if (!guard)
                return;
            if (!guard->canReadLine()) {
                if (guard->bytesAvailable() >= kMaxMessage)
                    guard->abort(); // no line end within the limit: not one of ours
                return;
            }
            QByteArray message = guard->readLine(kMaxMessage);
            message.chop(1);
            guard->write(kTaken);
            guard->flush();
            emit received(message);
        });
    }
}
