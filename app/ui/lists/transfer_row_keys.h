#pragma once

#include "ui/theme/qov_theme.h"
#include "ui/lists/transfer_row_delegate.h"

#include <QString>

#include <functional>

class QAbstractItemView;
class RowKeys;
class TransferListModel;

/// The keys of a transfer list's rows, the same on the page and in the floating panel: Enter or
/// Space the row's first button, Delete takes the row out (canceling a running task), the
/// context-menu key, Shift+F10 or a right click offer every action of the row by name (so do
/// screen readers, see RowAccess). `run` carries an action out.
RowKeys *attachTransferRowKeys(QAbstractItemView *view, const TransferListModel *model, const QovTheme &theme,
                               std::function<void(const QString &taskId, TransferAction action)> run);
