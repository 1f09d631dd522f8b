#pragma once

#include "ui/theme/qov_theme.h"
#include "ui/theme/view_colors.h"

#include <QStringList>
#include <QWidget>

class AppState;
class CategoryTabs;
class HomeActions;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class Spinner;

/// A white or light bar of fixed height with a rule above or below.
class HomeBar : public QWidget
{
    Q_OBJECT

public:
    enum class Rule { Above, Below };
    HomeBar(int height, const QColor &fill, const QColor &rule, Rule where, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_rule;
    Rule m_where;
};

/// Logo and title, back / forward / refresh, the search box, the storage count, the user menu.
class TopBar final : public HomeBar
{
    Q_OBJECT

public:
    TopBar(AppState &state, const QovTheme &theme, QWidget *parent = nullptr);
    void sync();

    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *refreshButton() const { return m_refresh; }
    QLineEdit *searchBox() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QLabel *storageInfo() const { return m_storages; }
    QToolButton *userButton() const { return m_user; }
    /// The upper-cased first letter of the user name, or of the login screen's default user.
    static QString userLetter(const AppState &state);

signals:
    /// "键盘快捷键" in the user menu.
    void keysWanted();

private:
    AppState &m_state;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QToolButton *m_refresh = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_storages = nullptr;
    QToolButton *m_user = nullptr;
};

/// The quick-folder tabs, then the action bar (uploads, new folder, view switch) or, while
/// something is selected, the batch bar (count, download, move, copy, delete, more, cancel).
class ToolBar final : public HomeBar
{
    Q_OBJECT

public:
    ToolBar(AppState &state, HomeActions &actions, const QovTheme &theme, QWidget *parent = nullptr);
    void sync();

    CategoryTabs *tabs() const { return m_tabs; }
    QWidget *actionBar() const { return m_actionBar; }
    QWidget *batchBar() const { return m_batchBar; }
    QLabel *batchCount() const { return m_count; }
    /// The batch bar's overflow: "彻底删除".
    QToolButton *moreButton() const { return m_more; }
    QPushButton *listButton() const { return m_listButton; }
    QPushButton *gridButton() const { return m_gridButton; }
    /// "离线下载": shown to accounts the server lets add offline downloads.
    QPushButton *offlineButton() const { return m_offline; }

private:
    AppState &m_state;
    CategoryTabs *m_tabs = nullptr;
    QWidget *m_actionBar = nullptr;
    QWidget *m_batchBar = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_more = nullptr;
    QPushButton *m_listButton = nullptr;
    QPushButton *m_gridButton = nullptr;
    QPushButton *m_offline = nullptr;
    /// Upload, upload folder and new folder: off where nothing new can be put.
    QList<QPushButton *> m_makers;
};

/// "全部文件" / a / b: each entry opens its folder; a spinner while the listing loads. Ctrl+L or
/// a click beside the entries turns it into a field for a typed or pasted server path (Enter
/// opens it, Esc or leaving the field gives the entries back).
class PathBar final : public HomeBar
{
    Q_OBJECT

public:
    PathBar(AppState &state, const QovTheme &theme, QWidget *parent = nullptr);
    void sync();
    QList<QPushButton *> entries() const { return m_entries; }
    Spinner *spinner() const { return m_spinner; }
    QLineEdit *pathField() const { return m_edit; }
    void editPath();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void endEditing();

    AppState &m_state;
    ViewColors m_colors;
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_row = nullptr;
    QList<QPushButton *> m_entries;
    QList<QWidget *> m_parts;
    QStringList m_segments;
    Spinner *m_spinner = nullptr;
    QLineEdit *m_edit = nullptr;
};

/// The current failure in words a user can act on, with "重试".
class ErrorBar final : public HomeBar
{
    Q_OBJECT

public:
    ErrorBar(AppState &state, const QovTheme &theme, QWidget *parent = nullptr);
    void sync();
    QLabel *text() const { return m_text; }
    QPushButton *retryButton() const { return m_retry; }

private:
    AppState &m_state;
    QLabel *m_text = nullptr;
    QPushButton *m_retry = nullptr;
};

/// Counts of what is shown, the search's progress, the total size.
class StatusBar final : public HomeBar
{
    Q_OBJECT

public:
    static QString kPublisher();

    StatusBar(AppState &state, const QovTheme &theme, QWidget *parent = nullptr);
    void sync();
    QString leftText() const;
    QString rightText() const;

private:
    AppState &m_state;
    Spinner *m_spinner = nullptr;
    QLabel *m_searchIcon = nullptr;
    QLabel *m_left = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_publisher = nullptr;
};
