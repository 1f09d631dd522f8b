#pragma once

#include "state/server_tasks.h"
#include "ui/lists/keyed_rows_model.h"

/// The key a server task row follows: its kind and id.
struct ServerTaskRowKey
{
    QString operator()(const ServerTasks::Row &row) const { return row.task.key(); }
};

/// The server's background tasks as the transfer page lists them, in the order they came.
class ServerTaskListModel final : public KeyedRowsModel<ServerTasks::Row, QString, ServerTaskRowKey>
{
    Q_OBJECT

public:
    enum Role {
        RowRole = Qt::UserRole + 1, ///< the row, a `const ServerTasks::Row *` (for delegates)
        KeyRole, ///< ServerTask::key()
    };

    explicit ServerTaskListModel(QObject *parent = nullptr)
        : KeyedRowsModel(parent)
    { }

    void setRows(QList<ServerTasks::Row> rows) { becomeRows(std::move(rows), Staying::Replace); }
    /// The account's root, from which its paths are shown.
    void setBasePath(const QString &basePath) { m_basePath = basePath; }
    QString titleOf(const ServerTasks::Row &row) const { return row.task.title(m_basePath); }
    const ServerTasks::Row *rowAt(int row) const;

    /// "复制 · 进行中 · 45%" and the error of a failed task: what a row says, in words.
    static QString summary(const ServerTasks::Row &row);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString m_basePath = QStringLiteral("/");
};

Q_DECLARE_METATYPE(const ServerTasks::Row *)
