#pragma once

#include "transfers/transfer_manager.h"
#include "transfers/transfer_task.h"
#include "ui/theme/qov_theme.h"
#include "ui/lists/row_buttons.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <optional>

#include <functional>

/// What a row's button does.
enum class TransferAction { Pause, Resume, Retry, Reveal, InCloud, Cancel, Remove };

/// The colour of a task's state: badge, percentage, progress bar and status text.
QColor transferStateColour(TransferState state);
/// The buttons a row offers, in order: the page's full set or the panel's short one.
QList<TransferAction> transferActions(const TransferTask &task, bool panel);
/// What a key on a row of the transfer page does: Enter or Space its first button's action,
/// Delete taking it out (canceling it while it runs); none for other keys.
std::optional<TransferAction> transferKeyAction(const TransferTask &task, int key);
/// "暂停", "继续", … : the button's tooltip, also its accessible name.
QString transferActionText(TransferAction action);
/// Carries out a row button's action on the queue; "in the cloud" is the caller's to handle.
void runTransferAction(TransferManager &manager, const QString &taskId, TransferAction action,
                       const std::function<void(const QString &)> &revealFile);

/// Paints one task per row, for the transfer page (badge, two text lines, bar, bytes and status,
/// error box, buttons) or the compact panel; the buttons are painted too and report clicks
/// through actionTriggered. Reads the task from TransferListModel on every paint.
class TransferRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Style { Page, Panel };

    TransferRowDelegate(Style style, const QovTheme &theme, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    /// Where the buttons of `task` sit in a row drawn in `rowRect`.
    QList<QPair<TransferAction, QRect>> buttonRects(const TransferTask &task, const QRect &rowRect) const;

signals:
    void actionTriggered(const QString &taskId, TransferAction action);

private:
    void paintPageRow(QPainter *painter, const QRect &rect, const TransferTask &task) const;
    void paintPanelRow(QPainter *painter, const QRect &rect, const TransferTask &task) const;
    void paintButtons(QPainter *painter, const QRect &rect, const TransferTask &task, int row) const;
    void paintBar(QPainter *painter, const QRectF &rect, double progress, const QColor &colour) const;
    int baseHeight() const;

    Style m_style;
    QovTheme m_theme;
    IconCache m_icons;
    int m_hoverRow = -1;
    int m_hoverButton = -1;
};
