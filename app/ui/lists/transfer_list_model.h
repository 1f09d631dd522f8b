#pragma once

#include "transfers/transfer_manager.h"
#include "ui/lists/keyed_rows_model.h"

#include <QPointer>

/// A row of the transfer list: the task, and what the row showed of it when last reported.
struct TransferRow
{
    /// What a row shows; a row is repainted only when this differs.
    struct Stamp
    {
        TransferState state = TransferState::Waiting;
        qint64 transferred = 0;
        qint64 size = 0;
        double speed = 0;
        std::optional<QString> error;
        bool operator==(const Stamp &) const = default;
        bool shows(const TransferTask &task) const;
        static Stamp of(const TransferTask &task);
    };
    TransferManager::TaskPtr task;
    Stamp stamp;
    bool operator==(const TransferRow &) const = default;
    /// The key its row follows: the task itself.
    struct Key
    {
        const TransferTask *operator()(const TransferRow &row) const { return row.task.get(); }
    };
};

/// The tasks of the transfer queue as rows, in the queue's sorted order, for the transfer page
/// (all, uploads, downloads or successful tasks) and the floating panel (its short selection).
/// Rows point at the manager's own tasks; sync() re-reads the manager and reports only the rows
/// whose shown values changed, so a progress tick repaints a handful of rows, not the list.
class TransferListModel final : public KeyedRowsModel<TransferRow, const TransferTask *, TransferRow::Key>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferListModel)

public:
    enum class Rows { All, Uploads, Downloads, Succeeded, Panel };
    enum Role {
        TaskIdRole = Qt::UserRole + 1,
        StateRole,
        KindRole,
        TaskRole, ///< the row's task, a `const TransferTask *` (for delegates, through any proxy)
    };
    static constexpr int kPanelUnfinished = 5;

    TransferListModel(TransferManager *manager, Rows rows, QObject *parent = nullptr);

    Rows rows() const { return m_rows; }
    void setRows(Rows rows);
    /// Re-reads the manager: changed rows get dataChanged; tasks that came or went are rows
    /// inserted or removed, and a task that changed its place a moved row (several, a new
    /// layout), so the view's current row and selection stay with their tasks.
    void sync();
    /// The task of `row`; null outside the rows.
    const TransferTask *taskAt(int row) const;

    QVariant data(const QModelIndex &index, int role) const override;

    /// The rows of `rows` from the manager's current list, in display order.
    static QList<TransferManager::TaskPtr> select(const TransferManager &manager, Rows rows);

private:
    /// Reports the rows whose task shows other values than the row did.
    void reportChangedRows();
    /// Whether the queue holds the same tasks in the same states as at the last sync: then the
    /// rows keep their order and only their values need checking.
    bool sameQueue() const;
    void rememberQueue();

    QPointer<TransferManager> m_manager;
    Rows m_rows;
    QList<TransferManager::TaskPtr> m_queue; ///< the manager's list at the last sync
    QList<TransferState> m_queueStates;
};

Q_DECLARE_METATYPE(const TransferTask *)
