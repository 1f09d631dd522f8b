#pragma once

#include "trash/trash_texts.h"
#include "ui/theme/qov_theme.h"
#include "ui/lists/row_buttons.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

struct TrashEntry;

/// The icon name of a recycle-bin symbol.
QString trashSymbolIcon(TrashSymbol symbol);
/// "1.5 KB · 3 天前删除　来自 /docs/a.txt", or "文件夹 · …" for a folder.
QString trashSubtitle(const TrashEntry &entry, const QDateTime &now);

/// Paints one recycle-bin entry per row: symbol, name, subtitle, and the painted "还原" and
/// "彻底删除" buttons, which report clicks unless the page is busy.
class TrashRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Button { Restore, Purge };
    static constexpr int kRowHeight = 64;

    TrashRowDelegate(const QovTheme &theme, QObject *parent = nullptr);

    void setBusy(bool busy) { m_busy = busy; }
    QRect buttonRect(Button button, const QRect &rowRect) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void clicked(int row, TrashRowDelegate::Button button);

private:
    QovTheme m_theme;
    int m_restoreWidth = 72; ///< the painted 还原 button
    bool m_busy = false;
    IconCache m_icons;
};
