#include "models/server_task.h"

#include "models/json_read.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include <cmath>

ServerTask ServerTask::fromJson(const QString &kind, const QJsonObject &object)
{
    ServerTask task;
    task.kind = kind;
    task.id = JsonRead::anyAsText(object, QStringLiteral("id"));
    task.name = object.value(QStringLiteral("name")).toString();
    task.creator = object.value(QStringLiteral("creator")).toString();
    task.state = object.value(QStringLiteral("state")).toInt(Pending);
    task.status = object.value(QStringLiteral("status")).toString();
    const double progress = object.value(QStringLiteral("progress")).toDouble();
    task.progress = std::isfinite(progress) ? std::clamp(progress, 0.0, 100.0) : 0.0;
    task.totalBytes = qint64(object.value(QStringLiteral("total_bytes")).toDouble());
    task.error = object.value(QStringLiteral("error")).toString();
    return task;
}

QList<ServerTask> ServerTask::listFromJson(const QString &kind, const QJsonValue &array)
{
    QList<ServerTask> tasks;
    for (const QJsonValue &task : array.toArray()) {
        if (task.isObject())
            tasks.append(fromJson(kind, task.toObject()));
    }
    return tasks;
}

namespace {

/// A mount and the path inside it, as one server path.
QString joined(const QString &mount, const QString &path)
{
    QString whole = mount;
    if (!path.isEmpty() && path != u"/")
        whole += path.startsWith(u'/') ? path : u'/' + path;
    return whole.isEmpty() ? QStringLiteral("/") : whole;
}

QString lastPart(const QString &path)
{
    const QString trimmed = path.endsWith(u'/') ? path.chopped(1) : path;
    const QString last = trimmed.section(u'/', -1);
    return last.isEmpty() ? path : last;
}

} // namespace

QString ServerTask::title(const QString &basePath) const
{
    // The server names paths from its own root; the account sees them from its base path.
    const auto seen = [&basePath](const QString &path) {
        const QString base = basePath.endsWith(u'/') ? basePath.chopped(1) : basePath;
        if (base.isEmpty() || !(path == base || path.startsWith(base + u'/')))
            return path;
        const QString rest = path.mid(base.size());
        return rest.isEmpty() ? QStringLiteral("/") : rest;
    };
    static const QRegularExpression transfer(
        QStringLiteral("^(?:copy|move) \\[([^\\]]*)\\]\\((.*)\\) to \\[([^\\]]*)\\]\\((.*)\\)$"));
    static const QRegularExpression download(QStringLiteral("^download (\\S+) to \\[([^\\]]*)\\]\\((.*)\\)$"));
    if (const QRegularExpressionMatch match = transfer.match(name); match.hasMatch()) {
        return lastPart(joined(match.captured(1), match.captured(2))) + QStringLiteral(" → ")
             + seen(joined(match.captured(3), match.captured(4)));
    }
    if (const QRegularExpressionMatch match = download.match(name); match.hasMatch()) {
        const QString file = lastPart(QUrl(match.captured(1)).path());
        return (file.isEmpty() ? match.captured(1) : file) + QStringLiteral(" → ")
             + seen(joined(match.captured(2), match.captured(3)));
    }
    return name;
}

QString ServerTask::kindText(const QString &kind)
{
    if (kind == u"copy")
        //: kind of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "复制");
    if (kind == u"move")
        //: kind of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "移动");
    if (kind == u"offline_download")
        //: kind of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "离线下载");
    if (kind == u"offline_download_transfer")
        //: kind of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "离线下载转存");
    if (kind == u"upload")
        //: kind of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "上传到存储");
    if (kind == u"decompress")
        //: kind of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "解压");
    return kind;
}

QString ServerTask::stateText() const
{
    switch (state) {
    case Pending:
        //: state of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "排队中");
    case Running:
        //: state of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "进行中");
    case Succeeded:
        //: state of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "已完成");
    case Canceling:
        //: state of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "正在取消");
    case Canceled:
        //: state of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "已取消");
    case Errored:
    case Failing:
        //: state of a background task on the server that hit an error and may still go on or fail
        return QCoreApplication::translate("ServerTask", "出错");
    case Failed:
        //: state of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "失败");
    case WaitingRetry:
    case BeforeRetry:
        //: state of a background task on the server, shown in the server task list
        return QCoreApplication::translate("ServerTask", "等待重试");
    default:
        //: state of a server task this program does not know; %1 is the server's state number
        return QCoreApplication::translate("ServerTask", "状态 %1").arg(state);
    }
}
