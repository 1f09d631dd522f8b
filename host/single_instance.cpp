/*
 * Keeps one running instance per name. lock takes a QLockFile in the folder, and a later start
 * whose lock fails calls handOver to send one line over a local socket. The holder's listen and
 * take read that line, answer "ok\n" and emit received with it. defaultName builds the name from
 * QOV_INSTANCE_NAME or from a 32-character id kept in the folder.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

namespace {

QByteArray kTaken()
{
    return QByteArrayLiteral("ok\n");
}

// One exchange with the running instance; false when nobody answered.
bool exchange(const QString &name, const QByteArray &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The message is cut to kMaxMessage - 1 bytes, so with its newline it stays within the limit
    // take reads.
    socket.write(message.left(SingleInstance::kMaxMessage - 1) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // Reads until at least as many bytes as "ok\n" have come or a wait times out; only an answer
    // that starts with it counts as taken.
    while (answer.size() < kTaken().size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kTaken());
}

} // namespace

QString SingleInstance::defaultName(const QString &folder)
{
    const QString wanted = qEnvironmentVariable("QOV_INSTANCE_NAME");
    if (!wanted.isEmpty())
        return wanted;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("instance-id"));
    QFile kept(path);
    QByteArray identity = kept.open(QIODevice::ReadOnly) ? kept.readAll().trimmed() : QByteArray();
    // Anything but 32 bytes (no file, unreadable, damaged) is replaced by four random 32-bit
    // values, each written as 8 hex digits, giving 32 characters. QSaveFile replaces the file
    // whole, and the new id is still used even when saving fails.
    if (identity.size() != 32) {
        identity.clear();
        for (int i = 0; i < 4; ++i)
            identity += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(identity);
            file.commit();
        }
    }
    // Only the first 24 of the 32 characters go into the name.
    return QStringLiteral("nuvra-") + QString::fromLatin1(identity.left(24));
}

SingleInstance::SingleInstance(QString name, QString folder, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_folder(std::move(folder))
{ }

SingleInstance::~SingleInstance() = default;

bool SingleInstance::lock()
{
    if (m_lock)
        return true;
    QDir().mkpath(m_folder);
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(m_name + QStringLiteral(".lock")));
    // A lock whose process is gone is stale at once; a living holder keeps it however long.
    lock->setStaleLockTime(0);
    // A zero timeout means no waiting; false means a live holder has the lock.
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::handOver(const QByteArray &message, std::chrono::milliseconds patience) const
{
    const QDeadlineTimer deadline(patience);
    while (true) {
        // Each try waits up to a second per step. The deadline is checked only after a try, so
        // even zero patience makes one attempt, with 200 ms between attempts.
        if (exchange(m_name, message, 1000))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(200);
    }
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    // Holding the lock, this start is the one: a socket left by a program that ended goes.
    QLocalServer::removeServer(m_name);
    auto *server = new QLocalServer(this);
    // Only the same user may connect to the socket.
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
    // One newConnection can stand for several pending sockets, so all of them are drained.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket deletes itself on disconnect, so the read handler checks the guard before
        // touching it.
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
            // The readLine limit matches the one handOver's sender keeps to; chop removes the
            // trailing newline.
            message.chop(1);
            // The answer goes out before received is emitted, so the later start gets its "ok"
            // however long the handler takes.
            guard->write(kTaken());
            guard->flush();
            emit received(message);
        });
    }
}
