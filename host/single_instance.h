#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

/// One running program per user: a later start finds the first one through a local socket
/// (a named pipe on Windows), hands it its message and ends.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    /// The longest message taken.
    static constexpr qsizetype kMaxMessage = 64 * 1024;

    /// The socket of this user's running instance: the environment's QOV_INSTANCE_NAME when set
    /// (tests), else a name made of the user's account and home folder.
    static QString defaultName();

    explicit SingleInstance(QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Gives `message` to the running instance; true once it answered that it took it.
    bool handOver(const QByteArray &message, int timeoutMs = 2000) const;
    /// Becomes the running instance: true when listening; false when another one answers on the
    /// name. A socket nobody answers on (left by a program that ended without closing it) is
    /// taken over.
    bool listen();

signals:
    /// A later start's message (it has been answered already).
    void received(const QByteArray &message);

private:
    void take();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
