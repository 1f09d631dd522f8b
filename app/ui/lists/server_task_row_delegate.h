#pragma once

#include "ui/lists/row_buttons.h"
#include "ui/theme/qov_theme.h"

#include <QStyledItemDelegate>

/// Paints one server task per row: what it does, its name, its state and progress (or its
/// error), and one painted button: 取消 while it runs, 重试 once it failed, 移除 once it ended.
class ServerTaskRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 68;

    explicit ServerTaskRowDelegate(const QovTheme &theme, QObject *parent = nullptr);

    QRect buttonRect(const QRect &rowRect) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    /// The row's button was clicked: the page does what it shows.
    void buttonClicked(const QString &key);

private:
    QovTheme m_theme;
    IconCache m_icons;
};

struct ServerTask;
namespace ServerTaskRows {
/// What the row's one button does.
enum class Button { None, Cancel, Retry, Remove };
/// The row's one button now: cancel while it runs (if the server can), retry once it failed,
/// remove once it ended.
Button button(const ServerTask &task, bool finished);
/// The button's words: "取消", "重试" or "移除"; "" for none.
QString buttonText(Button button);
QString buttonText(const ServerTask &task, bool finished);
} // namespace ServerTaskRows
