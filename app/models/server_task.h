#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

/// Work the server does in the background for the user: a copy or move between storages, an
/// offline download, an upload it stores later. Read from the server's TaskInfo.
struct ServerTask
{
    /// The server's own state numbers.
    enum State {
        Pending = 0,
        Running = 1,
        Succeeded = 2,
        Canceling = 3,
        Canceled = 4,
        Errored = 5,
        Failing = 6,
        Failed = 7,
        WaitingRetry = 8,
        BeforeRetry = 9
    };

    QString kind; ///< the task list it is in: "copy", "move", "offline_download", …
    QString id;
    QString name;
    QString creator;
    int state = Pending;
    QString status; ///< what the server says it is doing now
    double progress = 0; ///< 0–100
    qint64 totalBytes = 0;
    QString error;

    /// Unknown fields and types are tolerated: a task the server lists is never dropped for them.
    static ServerTask fromJson(const QString &kind, const QJsonObject &object);
    /// The tasks of a JSON array (null and anything but objects give none).
    static QList<ServerTask> listFromJson(const QString &kind, const QJsonValue &array);

    /// Kind and id: ids are unique only within one kind's list.
    bool operator==(const ServerTask &other) const = default;

    QString key() const { return kind + u':' + id; }
    bool isFinished() const { return state == Succeeded || state == Canceled || state == Failed; }
    bool canCancel() const { return !isFinished() && state != Canceling; }
    bool canRetry() const { return state == Failed || state == Canceled; }
    /// What it works on, in short: "星际穿越.mkv → /Windows备份" from the server's
    /// "copy [/影视库](/电影/星际穿越.mkv) to [/Windows备份](/)"; the name itself when it reads
    /// otherwise. Paths below `basePath` (the account's root) are shown as the account sees them.
    QString title(const QString &basePath = QStringLiteral("/")) const;
    /// The state in the user's words ("复制中", "失败", …).
    QString stateText() const;
    /// What the task does, in the user's words ("复制", "移动", "离线下载", …).
    static QString kindText(const QString &kind);
};
