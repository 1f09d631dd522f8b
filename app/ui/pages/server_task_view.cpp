/*
 * Shows the server's background tasks in a list backed by ServerTaskListModel. When there are
 * none, it switches to an empty-state pane. Below the list sit a note and a button that clears
 * ended tasks. sync is the one refresh path: it runs at construction and on every
 * serverTasksChanged, and reloads rows, base path, note and button state from AppState. Row
 * buttons, the context menu and keyboard shortcuts all look the row up again by key and funnel
 * into act, which starts a ServerTasks call without awaiting it. Every path checks whether
 * ServerTasks is absent.
 */
#include "ui/pages/server_task_view.h"

#include "state/app_state.h"
#include "ui/lists/row_views.h"
#include "ui/lists/server_task_list_model.h"
#include "ui/lists/server_task_row_delegate.h"
#include "ui/theme/icons.h"
#include "ui/widgets/page_parts.h"
#include "utils/fire_and_forget.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ServerTaskView::ServerTaskView(AppState &state, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stack's page order matters: index 0 is the list and index 1 is the empty pane. sync and
    // showsEmptyState both depend on it.
    m_stack = new QStackedWidget(this);

    m_model = new ServerTaskListModel(this);
    // The tree view is set up as a flat list: no header, no indentation, no expansion and no
    // selection. The delegate draws each row, so the current index is the only row state.
    m_list = new RowTreeView(m_stack);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setIndentation(0);
    m_list->setUniformRowHeights(true);
    m_list->setModel(m_model);
    m_delegate = new ServerTaskRowDelegate(theme, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAccessibleName(tr("服务器任务"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Key presses arrive at the list itself, but context-menu events arrive at its viewport, so
    // both are filtered.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // The delegate reports only a key, so the row is looked up again; it may have gone since the
    // row was drawn. ServerTaskRows::button picks the action from the task and from whether it has
    // finished.
    connect(m_delegate, &ServerTaskRowDelegate::buttonClicked, this, [this](const QString &key) {
        const ServerTasks *tasks = m_state.serverTasks();
        const ServerTasks::Row *row = tasks ? tasks->find(key) : nullptr;
        if (row)
            act(key, ServerTaskRows::button(row->task, row->isFinished()));
    });
    m_stack->addWidget(m_list);

    auto *empty = new QWidget(m_stack);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *symbol = new QLabel(empty);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("dns"), theme.mutedText, 64));
    symbol->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(symbol);
    auto *title = PageParts::label(tr("没有服务器任务"), 15, empty, {}, 500);
    title->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(title);
    auto *hint = PageParts::label(tr("在不同存储之间复制或移动、离线下载时，服务器在后台完成的工作显示在这里"), 13,
                                  empty, QStringLiteral("muted"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(2);
    m_stack->addWidget(empty);
    column->addWidget(m_stack, 1);

    column->addWidget(PageParts::divider(theme, this));
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 10, 24, 12);
    row->setSpacing(8);
    m_note = PageParts::label(QString(), 13, bar, QStringLiteral("muted"));
    m_note->setWordWrap(true);
    row->addWidget(m_note, 1);
    //: button that removes the server tasks that have ended from the list
    m_clear = new QPushButton(tr("清除已结束"), bar);
    m_clear->setProperty("role", QStringLiteral("bar"));
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (ServerTasks *tasks = m_state.serverTasks())
            tasks->clearFinished();
    });
    row->addWidget(m_clear);
    column->addWidget(bar);

    // One menu is reused for every row; rowMenu clears and refills it before each popup.
    m_menu = new QMenu(this);
    connect(&m_state, &AppState::serverTasksChanged, this, &ServerTaskView::sync);
    sync();
}

bool ServerTaskView::showsEmptyState() const
{
    return m_stack->currentIndex() == 1;
}

void ServerTaskView::sync()
{
    const ServerTasks *tasks = m_state.serverTasks();
    // Without an API, the model gets "/" as its base path.
    m_model->setBasePath(m_state.api() ? m_state.api()->basePath() : QStringLiteral("/"));
    m_model->setRows(tasks ? tasks->rows() : QList<ServerTasks::Row>());
    const int total = m_model->rowCount();
    m_stack->setCurrentIndex(total == 0 ? 1 : 0);
    const int running = tasks ? tasks->unfinishedCount() : 0;
    //: under the server's tasks: %n tasks in all, %1 of them still running
    QString note = total == 0 ? QString()
                              : tr("共 %n 个任务，%1 个进行中（每 2 秒向服务器查询一次）", nullptr, total).arg(running);
    // A non-empty lastError replaces the count note.
    if (tasks && !tasks->lastError().isEmpty())
        note = tasks->lastError();
    m_note->setText(note);
    // The button is enabled only when some task has ended. With 5 tasks and 2 running it is
    // enabled; with 3 tasks and 3 running it is not.
    m_clear->setEnabled(total > running);
}

QString ServerTaskView::currentKey() const
{
    // With no current row, this yields an empty key, which act ignores.
    return m_list->currentIndex().data(ServerTaskListModel::KeyRole).toString();
}

void ServerTaskView::act(const QString &key, Action action)
{
    ServerTasks *tasks = m_state.serverTasks();
    if (!tasks || key.isEmpty())
        return;
    switch (action) {
    case Action::Cancel:
        // The calls are not awaited. The view changes only through sync, when the state emits
        // serverTasksChanged.
        fireAndForget(tasks->cancel(key));
        return;
    case Action::Retry:
        fireAndForget(tasks->retry(key));
        return;
    case Action::Remove:
        fireAndForget(tasks->remove(key));
        return;
    // None comes from a row whose button has no action, and it does nothing.
    case Action::None:
        return;
    }
}

QMenu *ServerTaskView::rowMenu()
{
    // clear drops the previous row's actions and their connections before the new entries are
    // added.
    m_menu->clear();
    const QString key = currentKey();
    const ServerTasks *tasks = m_state.serverTasks();
    const ServerTasks::Row *row = tasks ? tasks->find(key) : nullptr;
    // With no row under the current index, the menu comes back empty.
    if (!row)
        return m_menu;
    // key is copied into each triggered lambda because the local string ends when rowMenu returns.
    const auto add = [this, &key](const QString &text, const QString &shortcut, Action what, bool enabled) {
        QAction *action = m_menu->addAction(text);
        // The shortcuts are shown next to the entries. The same keys are handled in eventFilter
        // while the list has focus.
        action->setShortcut(QKeySequence(shortcut));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, key, what] { act(key, what); });
    };
    //: menu entry of a server task that is still running: stops it
    add(tr("取消"), QStringLiteral("Del"), Action::Cancel, !row->isFinished() && row->task.canCancel());
    //: menu entry of a failed server task: runs it again
    add(tr("重试"), QStringLiteral("Ctrl+R"), Action::Retry, !row->gone && row->task.canRetry());
    //: menu entry of an ended server task: takes it off the list
    add(tr("移除"), QStringLiteral("Del"), Action::Remove, row->isFinished());
    return m_menu;
}

bool ServerTaskView::eventFilter(QObject *watched, QEvent *event)
{
    // Each shortcut acts only when the current key still matches a row, and a handled key is
    // consumed with true.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString current = currentKey();
        const ServerTasks *tasks = m_state.serverTasks();
        const ServerTasks::Row *row = tasks ? tasks->find(current) : nullptr;
        if (key->key() == Qt::Key_Delete && row) {
            // Delete does the same thing the menu offers for that row: it removes an ended task
            // and cancels a running one.
            act(current, row->isFinished() ? Action::Remove : Action::Cancel);
            return true;
        }
        // The modifiers must equal Ctrl exactly, so Ctrl+Shift+R is not handled here.
        if (key->key() == Qt::Key_R && key->modifiers() == Qt::ControlModifier && row) {
            act(current, Action::Retry);
            return true;
        }
        if ((key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))
            && row) {
            // The keyboard menu opens at the centre of the current row, mapped from viewport
            // coordinates to global ones.
            const QRect area = m_list->visualRect(m_list->currentIndex());
            rowMenu()->popup(m_list->viewport()->mapToGlobal(area.center()));
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // A right-click on a row first makes that row current, so that rowMenu and its actions
        // read the row under the pointer.
        const QModelIndex index = m_list->indexAt(menuEvent->pos());
        if (index.isValid()) {
            m_list->setCurrentIndex(index);
            rowMenu()->popup(menuEvent->globalPos());
        }
        // The event is consumed even when the click misses every row, so no other context menu
        // appears over the list.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
