// The server's background work as AlistApi reaches it: the task lists, one task's state, its
// cancel, retry and delete, and offline downloads.

#include "net/alist_api.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QUrl>

namespace {

// Builds the route from kind and verb, so kind "upload" with verb "done" gives
// /api/task/upload/done. An id is percent-encoded into the tid query so characters such as & or
// spaces cannot split the query, and an empty id adds no query at all.
QString taskEndpoint(const QString &kind, const QString &verb, const QString &id = {})
{
    QString endpoint = QStringLiteral("/api/task/%1/%2").arg(kind, verb);
    if (!id.isEmpty())
        endpoint += QStringLiteral("?tid=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    return endpoint;
}

// Compared with the envelope's code field, not the HTTP status: an envelope code of 404 from the
// info call means the task is gone, not a refusal.
constexpr int kNotFound = 404;

} // namespace

// `done` chooses between the finished and the unfinished list. A reply that is not ok throws with
// the HTTP status attached, and data goes to listFromJson untouched.
QCoro::Task<QList<ServerTask>> AlistApi::serverTasks(QString kind, bool done)
{
    const QJsonObject noBody;
    const Reply reply =
        co_await send("GET", taskEndpoint(kind, done ? QStringLiteral("done") : QStringLiteral("undone")), noBody);
    if (!reply.ok())
        throwRefusal(reply.envelope, QCoreApplication::translate("AlistApi", "读取服务器任务失败"), reply.status);
    // An empty list is null in the reply of older servers.
    co_return ServerTask::listFromJson(kind, reply.envelope.value(QStringLiteral("data")));
}

QCoro::Task<std::optional<ServerTask>> AlistApi::serverTask(QString kind, QString id)
{
    const QJsonObject noBody;
    const Reply reply = co_await send("POST", taskEndpoint(kind, QStringLiteral("info"), id), noBody);
    // This check comes before ok() so that an unknown id returns std::nullopt to the caller
    // instead of reaching throwRefusal.
    if (reply.envelope.value(QStringLiteral("code")).toInt() == kNotFound)
        co_return std::nullopt;
    if (!reply.ok())
        throwRefusal(reply.envelope, QCoreApplication::translate("AlistApi", "读取服务器任务失败"), reply.status);
    co_return ServerTask::fromJson(kind, reply.envelope.value(QStringLiteral("data")).toObject());
}

// `action` is used as the route's verb, so "cancel" targets /api/task/<kind>/cancel?tid=<id>.
// Reporting a refusal with the given message is left to mutate.
QCoro::Task<> AlistApi::serverTaskAction(QString kind, QString id, QString action)
{
    const QJsonObject noBody;
    co_await mutate(taskEndpoint(kind, action, id), noBody,
                    QCoreApplication::translate("AlistApi", "服务器任务操作失败"));
}

QCoro::Task<QStringList> AlistApi::offlineDownloadTools()
{
    const QJsonObject noBody;
    const Reply reply = co_await send("GET", QStringLiteral("/api/public/offline_download_tools"), noBody, false);
    if (!reply.ok())
        throwRefusal(reply.envelope, QCoreApplication::translate("AlistApi", "读取离线下载工具失败"), reply.status);
    QStringList tools;
    // Entries that are not strings, or are empty strings, are dropped; when data is not an array,
    // the list comes back empty.
    for (const QJsonValue &tool : reply.envelope.value(QStringLiteral("data")).toArray()) {
        if (tool.isString() && !tool.toString().isEmpty())
            tools << tool.toString();
    }
    co_return tools;
}

QCoro::Task<QList<ServerTask>> AlistApi::addOfflineDownload(QStringList urls, QString dir, QString tool)
{
    // An empty dir is sent as the root "/". The tasks in the answer are labelled with the kind
    // "offline_download", so they can be matched with that kind's task lists.
    const QJsonObject body{{QStringLiteral("urls"), QJsonArray::fromStringList(urls)},
                           {QStringLiteral("path"), dir.isEmpty() ? QStringLiteral("/") : dir},
                           {QStringLiteral("tool"), tool},
                           {QStringLiteral("delete_policy"), QStringLiteral("delete_on_upload_succeed")}};
    const QJsonValue data = co_await call(QStringLiteral("/api/fs/add_offline_download"), body,
                                          QCoreApplication::translate("AlistApi", "添加离线下载失败"));
    co_return ServerTask::listFromJson(QStringLiteral("offline_download"),
                                       data.toObject().value(QStringLiteral("tasks")));
}
