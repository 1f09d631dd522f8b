#include "ui/lists/server_task_list_model.h"

#include "utils/format.h"

const ServerTasks::Row *ServerTaskListModel::rowAt(int row) const
{
    return row >= 0 && row < shownRows().size() ? &shownRows().at(row) : nullptr;
}

QString ServerTaskListModel::summary(const ServerTasks::Row &row)
{
    const ServerTask &task = row.task;
    QStringList parts{ServerTask::kindText(task.kind)};
    //: state of a server task the server no longer lists
    parts << (row.gone ? tr("已结束") : task.stateText());
    if (!row.isFinished())
        parts << QStringLiteral("%1%").arg(qRound(task.progress));
    if (task.totalBytes > 0)
        parts << formatSize(task.totalBytes);
    if (!task.error.isEmpty()
        && (task.state == ServerTask::Failed || task.state == ServerTask::Errored || task.state == ServerTask::Failing
            || task.state == ServerTask::WaitingRetry))
        parts << task.error;
    return parts.join(QStringLiteral(" · "));
}

QVariant ServerTaskListModel::data(const QModelIndex &index, int role) const
{
    const ServerTasks::Row *row = rowAt(index.row());
    if (!row || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return titleOf(*row);
    case Qt::AccessibleTextRole:
        //: read out by screen readers for a server task: %1 its title, %2 its state and progress
        return tr("%1，%2").arg(titleOf(*row), summary(*row));
    case Qt::ToolTipRole:
        // The server's own words in full.
        return row->task.error.isEmpty() ? row->task.name : row->task.name + u'\n' + row->task.error;
    case RowRole:
        return QVariant::fromValue(row);
    case KeyRole:
        return row->task.key();
    default:
        return {};
    }
}
