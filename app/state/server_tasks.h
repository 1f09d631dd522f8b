#pragma once

#include "models/server_task.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class AlistApi;

/// The server's background work this account is waiting for: the tasks the client started (a
/// copy or move between storages, an offline download) and those the server lists as not
/// finished for it. Polls the server while any is unfinished, and tells when one ends so that
/// the folder it fills can be read again. One per session.
class ServerTasks final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerTasks)

public:
    /// The server is asked at most this often.
    static constexpr std::chrono::milliseconds kPollInterval{2000};

    struct Row
    {
        ServerTask task;
        QString targetDir; ///< the folder the task fills; "" when not known (started elsewhere)
        bool gone = false; ///< the server no longer knows the task (someone deleted it)

        bool isFinished() const { return gone || task.isFinished(); }
        bool operator==(const Row &other) const = default;
    };

    explicit ServerTasks(std::shared_ptr<AlistApi> api, QObject *parent = nullptr);
    ~ServerTasks() override;

    const QList<Row> &rows() const { return m_rows; }
    const Row *find(const QString &key) const;
    int unfinishedCount() const;

    /// Tasks the server just made for this client; `targetDir` is the folder they fill.
    void track(const QList<ServerTask> &tasks, const QString &targetDir);
    /// Asks the server once for every kind of task it may hold for this account (at sign-in):
    /// unfinished ones are listed and followed.
    void look();
    QCoro::Task<> cancel(QString key);
    QCoro::Task<> retry(QString key);
    /// A finished row leaves the list (and the server's list of finished tasks).
    QCoro::Task<> remove(QString key);
    /// Every finished row leaves the list.
    void clearFinished();
    /// Stops asking the server (the session ends).
    void dispose();

    /// The last failure of an action or of polling, for the page; "" when none.
    const QString &lastError() const { return m_lastError; }

signals:
    void changed();
    /// A task went from unfinished to finished (succeeded, failed or canceled).
    void taskEnded(const ServerTask &task, const QString &targetDir);

private:
    /// Asks the server to `action` the task; `taken` marks the row once it agreed, a refusal
    /// goes to lastError() as `shown` with its reason for %1.
    QCoro::Task<> ask(QString key, QString action, QString shown, std::function<void(ServerTask &)> taken);
    QCoro::Task<> poll();
    void schedule();
    /// Takes what the server says of a task; emits taskEnded when it just finished.
    void take(const ServerTask &task, bool gone = false);
    Row *findRow(const QString &key);

    std::shared_ptr<AlistApi> m_api;
    QList<Row> m_rows;
    QTimer m_timer;
    bool m_polling = false;
    bool m_looking = false;
    bool m_disposed = false;
    QSet<QString> m_unavailable; ///< kinds the server refused to list (none there, or a guest)
    QString m_lastError;
};
