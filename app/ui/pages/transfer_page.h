#pragma once

#include "platform/reveal_file.h"
#include "ui/theme/qov_theme.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class AppState;
class QButtonGroup;
class QMenu;
class RowKeys;
class QLabel;
class QAbstractItemView;
class QTreeView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SettingsStore;
class StatCard;
class TransferListModel;
class TransferManager;
class TransferRowDelegate;
class ServerTaskView;
enum class TransferAction;

/// The page of the home page's transfer section: speed, concurrency, four counters, the filter
/// chips, every task as a painted row, and the bulk actions. Follows the manager while shown.
class TransferPage final : public QWidget
{
    Q_OBJECT

public:
    /// ServerTasks shows the server's background work instead of the queue.
    enum Filter { All, Uploads, Downloads, Finished, ServerTasks };
    /// What the list says when the filter's rows are empty.
    static QString emptyText(int filter);

    /// `settings` stores the concurrency chosen here; may be null.
    TransferPage(AppState &state, TransferManager *manager, SettingsStore *settings, const QovTheme &theme,
                 QWidget *parent = nullptr);

    /// Shows a downloaded file in the file manager; a test may replace it.
    std::function<void(const QString &)> revealFile = &RevealFile::reveal;

    int filter() const { return m_filter; }
    void setFilter(int filter);
    /// Re-reads the manager into every part of the page.
    void sync();
    /// The concurrency menu's choice, as if picked from it.
    void chooseConcurrency(int count);

    QAbstractItemView *list() const;
    TransferListModel *model() const { return m_model; }
    TransferRowDelegate *delegate() const { return m_delegate; }
    /// "全部暂停", "全部继续", "重试失败", "清除完成", "清空".
    QPushButton *bulkButton(const QString &text) const;
    QWidget *bottomBar() const { return m_bottomBar; }
    QLabel *countLabel() const { return m_count; }
    QLabel *emptyLabel() const { return m_emptyText; }
    QLabel *speedLabel() const { return m_speed; }
    /// The line about tasks of an earlier session; hidden when none wait.
    QWidget *restoredBar() const { return m_restoredBar; }
    QLabel *restoredText() const { return m_restoredText; }
    QToolButton *concurrencyButton() const { return m_concurrency; }
    QPushButton *chip(int filter) const;
    StatCard *statCard(int index) const { return m_cards.at(index); }
    bool showsEmptyState() const;
    ServerTaskView *serverTaskView() const { return m_serverView; }

    /// The menu of the current row's actions (the context-menu key, Shift+F10, a right click);
    /// tests look at it.
    QMenu *rowMenu() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildHeader(QWidget *surface);
    void buildStats(QWidget *surface);
    void buildFilter(QWidget *surface);
    void buildBottomBar(QWidget *surface);
    /// "上次有 N 个任务未完成" with 全部继续 and 全部清除, while tasks of an earlier session wait.
    void buildRestoredBar(QWidget *surface);
    void run(const QString &taskId, TransferAction action);
    void syncStats();
    void syncBottomBar();

    AppState &m_state;
    QPointer<TransferManager> m_manager;
    RowKeys *m_rowKeys = nullptr;
    SettingsStore *m_settings;
    QovTheme m_theme;
    int m_filter = All;
    QMetaObject::Connection m_subscription;

    QLabel *m_speed = nullptr;
    QToolButton *m_concurrency = nullptr;
    std::array<StatCard *, 4> m_cards{};
    QButtonGroup *m_chips = nullptr;
    QWidget *m_restoredBar = nullptr;
    QLabel *m_restoredText = nullptr;
    QStackedWidget *m_body = nullptr;
    QTreeView *m_list = nullptr;
    TransferListModel *m_model = nullptr;
    TransferRowDelegate *m_delegate = nullptr;
    QLabel *m_emptyText = nullptr;
    ServerTaskView *m_serverView = nullptr;
    QWidget *m_bottomRule = nullptr;
    QWidget *m_bottomBar = nullptr;
    QLabel *m_count = nullptr;
    QList<QPushButton *> m_bulk;
};
