#pragma once

#include "trash/trash_service.h"
#include "ui/theme/qov_theme.h"
#include "ui/lists/trash_row_delegate.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class QLabel;
class QListView;
class QMenu;
class RowKeys;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TrashListModel;
class BusyDot;

/// The page of the home page's recycle-bin section: what is in the bin and how much space it
/// takes, restore, delete for good, empty. One action at a time (`busy`); an action's result is
/// shown only while the page is still shown.
class TrashPage final : public QWidget
{
    Q_OBJECT

public:
    static QString kWarning();

    /// `onChanged` runs after every restore, purge or empty (the home page refreshes its listing).
    TrashPage(AppState &state, TrashService *service, const QovTheme &theme, std::function<void()> onChanged,
              QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    /// Reads the bin again and redraws.
    void reload();
    /// The page's actions, as its buttons start them (purge and empty ask first).
    QCoro::Task<> restore(TrashEntry entry);
    QCoro::Task<> purge(TrashEntry entry);
    QCoro::Task<> empty();

    QListView *list() const { return m_list; }
    TrashListModel *model() const { return m_model; }
    TrashRowDelegate *delegate() const { return m_delegate; }
    QLabel *infoLabel() const { return m_info; }
    QPushButton *emptyButton() const { return m_empty; }
    bool showsEmptyState() const;
    /// The menu of the current row's actions (the context-menu key, Shift+F10, a right click).
    QMenu *rowMenu() const;

signals:
    /// A message bar for the home page's overlay.
    void showSnack(const QString &text, const QColor &colour, int durationMs);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setBusy(bool busy);
    /// After an action: false when the page went away or is hidden; then only `busy` is cleared.
    static bool stillShown(const QPointer<TrashPage> &page);
    void finishAction();
    /// Starts a row's action as its painted button does (nothing while another runs).
    void runRow(int row, TrashRowDelegate::Button button);

    AppState &m_state;
    QPointer<TrashService> m_service; ///< gone with the session
    QovTheme m_theme;
    std::function<void()> m_onChanged;
    bool m_busy = false;

    QPushButton *m_empty = nullptr;
    QLabel *m_info = nullptr;
    BusyDot *m_spinner = nullptr;
    QStackedWidget *m_body = nullptr;
    QListView *m_list = nullptr;
    TrashListModel *m_model = nullptr;
    TrashRowDelegate *m_delegate = nullptr;
    RowKeys *m_rowKeys = nullptr;
};
