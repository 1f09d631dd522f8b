/*
 * Connects a RowKeys helper to a transfer list: key presses on a row map through
 * transferKeyAction, and the row's menu lists the page actions by name. Both paths end in `run`
 * with the task's id.
 */
#include "ui/lists/transfer_row_keys.h"

#include "ui/lists/row_keys.h"
#include "ui/lists/transfer_list_model.h"

RowKeys *attachTransferRowKeys(QAbstractItemView *view, const TransferListModel *model, const QovTheme &theme,
                               std::function<void(const QString &taskId, TransferAction action)> run)
{
    const auto onKey = [model, run](int row, int key) {
        const TransferTask *task = model->taskAt(row);
        const std::optional<TransferAction> action = task ? transferKeyAction(*task, key) : std::nullopt;
        if (action)
            run(task->id, *action);
        // Reports whether the key was used, so an unmatched key goes on to other handling.
        return action.has_value();
    };
    const auto actionsOf = [model, run](int row) {
        RowKeys::Actions actions;
        const TransferTask *task = model->taskAt(row);
        // InCloud is left out of the menu because it is a mark, not a command; a row without a
        // task gives an empty menu.
        for (const TransferAction action : task ? transferActions(*task, false) : QList<TransferAction>()) {
            if (action != TransferAction::InCloud)
                actions.append({transferActionText(action), [run, id = task->id, action] {
                                    run(id, action);
                                }});
        }
        return actions;
    };
    return new RowKeys(view, theme, onKey, actionsOf);
}
