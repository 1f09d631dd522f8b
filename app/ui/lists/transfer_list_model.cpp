#include "ui/lists/transfer_list_model.h"

#include "transfers/queue_figures.h"

#include <QHash>
#include <QSet>

#include <algorithm>

TransferListModel::TransferListModel(TransferManager *manager, Rows rows, QObject *parent)
    : KeyedRowsModel(parent)
    , m_manager(manager)
    , m_rows(rows)
{
    sync();
}

void TransferListModel::setRows(Rows rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    m_queue.clear(); // other rows: select again
    m_queueStates.clear();
    sync();
}

QList<TransferManager::TaskPtr> TransferListModel::select(const TransferManager &manager, Rows rows)
{
    QList<TransferManager::TaskPtr> sorted = QueueFigures::sorted(manager.tasks());
    const auto keep = [&sorted](auto pred) {
        sorted.removeIf([&pred](const TransferManager::TaskPtr &task) { return !pred(*task); });
    };
    switch (rows) {
    case Rows::All:
        return sorted;
    case Rows::Uploads:
        keep([](const TransferTask &task) { return task.kind == TransferKind::Upload; });
        return sorted;
    case Rows::Downloads:
        keep([](const TransferTask &task) { return task.kind == TransferKind::Download; });
        return sorted;
    case Rows::Succeeded:
        keep([](const TransferTask &task) { return task.state == TransferState::Success; });
        return sorted;
    case Rows::Panel:
        break;
    }
    QList<TransferManager::TaskPtr> panel;
    for (const TransferManager::TaskPtr &task : std::as_const(sorted)) {
        if (panel.size() == kPanelUnfinished)
            break;
        if (task->isUnfinished())
            panel.append(task);
    }
    // The newest successes by insertion, not by the sorted order's text comparison of ids.
    const int successes = panel.isEmpty() ? 4 : 2;
    const QList<TransferManager::TaskPtr> done = manager.done();
    for (auto it = done.crbegin(); it != done.crend() && it - done.crbegin() < successes; ++it)
        panel.append(*it);
    return panel;
}

TransferRow::Stamp TransferRow::Stamp::of(const TransferTask &task)
{
    return {task.state, task.transferred, task.size, task.speed, task.error};
}

bool TransferRow::Stamp::shows(const TransferTask &task) const
{
    return state == task.state && transferred == task.transferred && size == task.size && speed == task.speed
        && error == task.error;
}

bool TransferListModel::sameQueue() const
{
    if (!m_manager)
        return m_queue.isEmpty();
    const QList<TransferManager::TaskPtr> &tasks = m_manager->tasks();
    if (tasks.size() != m_queue.size())
        return false;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i) != m_queue.at(i) || tasks.at(i)->state != m_queueStates.at(i))
            return false;
    }
    return true;
}

void TransferListModel::rememberQueue()
{
    m_queue = m_manager ? m_manager->tasks() : QList<TransferManager::TaskPtr>();
    m_queueStates.clear();
    m_queueStates.reserve(m_queue.size());
    for (const TransferManager::TaskPtr &task : std::as_const(m_queue))
        m_queueStates.append(task->state);
}

void TransferListModel::sync()
{
    // Most notifications are progress ticks: same tasks, same states, so the same rows in the
    // same order; sorting ten thousand tasks again is skipped then.
    if (!sameQueue()) {
        rememberQueue();
        const QList<TransferManager::TaskPtr> tasks =
            m_manager ? select(*m_manager, m_rows) : QList<TransferManager::TaskPtr>();
        const QList<TransferRow> &shown = shownRows();
        const bool sameRows = tasks.size() == shown.size()
                           && std::equal(tasks.cbegin(), tasks.cend(), shown.cbegin(),
                                         [](const auto &task, const TransferRow &row) { return task == row.task; });
        if (!sameRows) {
            QList<TransferRow> next;
            next.reserve(tasks.size());
            for (const TransferManager::TaskPtr &task : tasks)
                next.append({task, {}});
            // Rows that stay keep the values they showed (the loop below reports what changed);
            // a row that comes in shows its task as it is.
            becomeRows(std::move(next), Staying::Keep,
                       [](TransferRow &row) { row.stamp = TransferRow::Stamp::of(*row.task); });
        }
    }
    reportChangedRows();
}

void TransferListModel::reportChangedRows()
{
    QList<TransferRow> &shown = rowsInPlace();
    for (int row = 0; row < shown.size(); ++row) {
        TransferRow &at = shown[row];
        if (at.stamp.shows(*at.task))
            continue;
        at.stamp = TransferRow::Stamp::of(*at.task);
        // One index per row: the view repaints exactly that row's rectangle.
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    }
}

const TransferTask *TransferListModel::taskAt(int row) const
{
    return row >= 0 && row < shownRows().size() ? shownRows().at(row).task.get() : nullptr;
}

QVariant TransferListModel::data(const QModelIndex &index, int role) const
{
    const TransferTask *task = taskAt(index.row());
    if (!task || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return task->name;
    case Qt::AccessibleTextRole:
        return task->name + QStringLiteral(" ") + task->statusText();
    case Qt::ToolTipRole:
        // A failure's own words from the server (status line, message) beside the advice.
        if (task->state == TransferState::Failed && !task->errorDetail.isEmpty()) {
            //: tooltip of a failed transfer: %1 the advice shown in the row, %2 the server's own words
            return tr("%1\n详情：%2").arg(task->statusText(), task->errorDetail);
        }
        return {};
    case TaskIdRole:
        return task->id;
    case StateRole:
        return int(task->state);
    case KindRole:
        return int(task->kind);
    case TaskRole:
        return QVariant::fromValue(task);
    default:
        return {};
    }
}
