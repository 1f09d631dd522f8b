#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

/// One running program per user: the first start holds a lock file in the user's own data
/// folder and listens on a local socket (a named pipe on Windows); a later start finds the lock
/// taken, hands its message to the running one and ends.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    /// The longest message taken.
    static constexpr qsizetype kMaxMessage = 64 * 1024;

    /// This user's instance name: the environment's QOV_INSTANCE_NAME when set (tests), else
    /// made of a random identity kept in `folder` (readable by the user alone), so that nobody
    /// else on the machine can guess the name and listen on it first.
    static QString defaultName(const QString &folder);

    /// `folder` holds the lock file, and is made when missing.
    SingleInstance(QString name, QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock: true for the first start (which then listens), false while another
    /// running start holds it. A lock left by a program that ended is taken over.
    bool lock();
    bool isLocked() const { return m_lock != nullptr; }
    /// Gives `message` to the running instance; true once it answered that it took it. The
    /// running one may still be starting: it is asked again until `patience` has passed.
    bool handOver(const QByteArray &message, std::chrono::milliseconds patience = std::chrono::seconds(10)) const;
    /// Listens for later starts; true when listening.
    bool listen();

signals:
    /// A later start's message (it has been answered already).
    void received(const QByteArray &message);

private:
    void take();

    QString m_name;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
