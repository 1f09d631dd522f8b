#pragma once

#include "ui/lists/server_task_row_delegate.h"
#include "ui/theme/qov_theme.h"

#include <QWidget>

class AppState;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTreeView;
class ServerTaskListModel;
class ServerTaskRowDelegate;

/// The transfer page's "服务器任务": the server's background work for this account, one row
/// each, updated in place as the server reports it. Delete cancels a running task or removes an
/// ended one, Ctrl+R retries a failed one, the menu key offers every action of the row.
class ServerTaskView final : public QWidget
{
    Q_OBJECT

public:
    ServerTaskView(AppState &state, const QovTheme &theme, QWidget *parent = nullptr);

    void sync();
    QTreeView *list() const { return m_list; }
    ServerTaskListModel *model() const { return m_model; }
    ServerTaskRowDelegate *delegate() const { return m_delegate; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *noteLabel() const { return m_note; }
    bool showsEmptyState() const;
    /// The actions of the current row, as the menu key shows them; tests look at it.
    QMenu *rowMenu();

    /// What a row's button or menu entry does.
    using Action = ServerTaskRows::Button;
    /// Cancels, retries or removes the row with that key, as its button or menu does.
    void act(const QString &key, Action action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString currentKey() const;

    AppState &m_state;
    QStackedWidget *m_stack = nullptr;
    QTreeView *m_list = nullptr;
    ServerTaskListModel *m_model = nullptr;
    ServerTaskRowDelegate *m_delegate = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_clear = nullptr;
    QMenu *m_menu = nullptr;
};
