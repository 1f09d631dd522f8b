/*
 * Builds the home page's five fixed-height bars, each a HomeBar that paints its own fill and a
 * one-pixel rule and keeps a reference to the shared AppState. Each constructor creates its child
 * widgets and wires clicks to AppState or HomeActions calls, passing asynchronous ones to
 * fireAndForget so handlers return at once. Each constructor ends by calling sync(), which reads
 * the state and sets texts, visibility and enabled flags. Nothing in this file connects to the
 * state's changes, so the owner must call sync() again whenever the state changes. ToolBar swaps
 * its action row for a batch row while items are selected, and PathBar toggles between breadcrumb
 * entries and a typed-path field.
 */
#include "ui/pages/home_bars.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "ui/dialogs/logout_dialog.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/login_page.h"
#include "ui/theme/icons.h"
#include "ui/views/category_tabs.h"
#include "ui/widgets/item_context_menu.h"
#include "ui/widgets/spinner.h"
#include "utils/format.h"
#include "utils/remote_paths.h"
#include "version.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

// The icon holds one pixmap for Normal mode and one for Disabled, so a disabled button, such as
// back with no history, is drawn in the given faint color rather than Qt's own greyed rendering.
// The tooltip doubles as the accessible name, and the "role" property is what the style sheet
// selects on.
QToolButton *iconButton(const QString &icon, const QString &tip, const QColor &color, const QColor &disabled, int size,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    QIcon both;
    both.addPixmap(Icons::pixmap(icon, color, size), QIcon::Normal);
    both.addPixmap(Icons::pixmap(icon, disabled, size), QIcon::Disabled);
    button->setIcon(both);
    button->setIconSize(QSize(size, size));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setProperty("role", QStringLiteral("nav"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The role string, such as "toolPrimary", "tool" or "toolDanger", is the style sheet's hook. The
// icon is always 15 px.
QPushButton *toolButton(const QString &icon, const QString &label, const QString &role, const QColor &color,
                        QWidget *parent)
{
    auto *button = new QPushButton(Icons::icon(icon, color, 15), label, parent);
    button->setIconSize(QSize(15, 15));
    button->setProperty("role", role);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The fixed size keeps layouts from stretching the icon.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(icon, color, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// The fixed height means layouts never grow or shrink a bar vertically. The subclasses pass 60,
// 52, 36, 40 and 30 px.
HomeBar::HomeBar(int height, const QColor &fill, const QColor &rule, Rule where, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_rule(rule)
    , m_where(where)
{
    setFixedHeight(height);
}

void HomeBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
    painter.setPen(m_rule);
    // The rule sits on the last pixel row or the first. For a 60 px bar with Rule::Below, y = 59.
    // Each subclass layout therefore keeps a 1 px margin on the rule's side so children never
    // cover it.
    const int y = m_where == Rule::Below ? height() - 1 : 0;
    painter.drawLine(0, y, width(), y);
}

// ---- top bar

TopBar::TopBar(AppState &state, const QovTheme &theme, QWidget *parent)
    : HomeBar(60, ViewColors::of(theme).page, ViewColors::of(theme).rule, Rule::Below, parent)
    , m_state(state)
{
    const ViewColors colors = ViewColors::of(theme);
    auto *logo = new QLabel(this);
    // The picture is scaled to 56 px and then shrunk into the 28 by 28 label by setScaledContents,
    // so the label holds twice the pixels it shows.
    logo->setPixmap(Icons::picture(QStringLiteral(":/assets/cloud_icon.png"))
                        .scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setScaledContents(true);
    logo->setFixedSize(28, 28);
    auto *title = new QLabel(QStringLiteral("Nuvra网盘"), this);
    title->setObjectName(QStringLiteral("qovHomeTitle"));

    //: Tooltip of a button: go back to the previous folder
    m_back = iconButton(QStringLiteral("arrow_back"), tr("后退"), colors.muted, colors.faint, 18, this);
    //: Tooltip of a button: go forward again
    m_forward = iconButton(QStringLiteral("arrow_forward"), tr("前进"), colors.muted, colors.faint, 18, this);
    //: Tooltip of a button: reload the folder
    m_refresh = iconButton(QStringLiteral("refresh"), tr("刷新"), colors.muted, colors.faint, 18, this);
    // The navigation calls are handed to fireAndForget, so the click does not wait for the folder
    // to load. The buttons' enabled states change only on the next sync().
    connect(m_back, &QToolButton::clicked, this, [this] { fireAndForget(m_state.goBack()); });
    connect(m_forward, &QToolButton::clicked, this, [this] { fireAndForget(m_state.goForward()); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { fireAndForget(m_state.reload()); });

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("qovSearch"));
    m_search->setPlaceholderText(tr("搜索全部文件…"));
    m_search->setAccessibleName(tr("搜索全部文件"));
    m_search->addAction(Icons::icon(QStringLiteral("search"), colors.muted, 18), QLineEdit::LeadingPosition);
    m_search->setFixedHeight(36);
    m_clear = new QToolButton(m_search);
    m_clear->setIcon(Icons::icon(QStringLiteral("close"), colors.muted, 16));
    m_clear->setIconSize(QSize(16, 16));
    //: Tooltip of the button that empties the search box
    m_clear->setToolTip(tr("清除"));
    m_clear->setAccessibleName(tr("清除"));
    m_clear->setProperty("role", QStringLiteral("nav"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->hide();
    // textEdited fires only for the user's edits, not for setText, so sync() writing the query
    // back into the box does not loop into setQuery.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.setQuery(text); });
    // QLineEdit::clear does not emit textEdited, so the search state is cleared explicitly here.
    // Focus then returns to the box so typing can resume.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_state.clearSearch();
        m_search->setFocus();
    });
    // A layout inside the line edit pushes the clear button to the field's right edge, 8 px in,
    // over the text area.
    auto *searchLayout = new QHBoxLayout(m_search);
    searchLayout->setContentsMargins(0, 0, 8, 0);
    searchLayout->addStretch(1);
    searchLayout->addWidget(m_clear);

    auto *cloud = iconLabel(QStringLiteral("cloud_done"), colors.primary, 18, this);
    m_storages = new QLabel(this);
    m_storages->setObjectName(QStringLiteral("qovStorageInfo"));

    m_user = new QToolButton(this);
    m_user->setObjectName(QStringLiteral("qovUserBadge"));
    m_user->setFixedSize(34, 34);
    //: Tooltip of the user's badge that opens the account menu
    m_user->setToolTip(tr("账户"));
    m_user->setAccessibleName(tr("账户"));
    m_user->setCursor(Qt::PointingHandCursor);
    // InstantPopup opens the menu on any click on the badge. The style sheet below hides the menu
    // arrow.
    m_user->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_user);
    ItemContextMenu::dress(menu, theme);
    //: Account menu entry: open the settings page
    QAction *settings = menu->addAction(tr("设置"));
    // Each action is tagged with a string key through setData. Nothing in this file reads these
    // keys.
    settings->setData(QStringLiteral("settings"));
    QAction *keys = menu->addAction(tr("键盘快捷键"));
    keys->setData(QStringLiteral("keys"));
    keys->setShortcut(QKeySequence(Qt::Key_F1));
    keys->setShortcutContext(Qt::WidgetShortcut); // shown in the menu; F1 itself is the page's key
    connect(keys, &QAction::triggered, this, &TopBar::keysWanted);
    QAction *switchServer = menu->addAction(tr("切换服务器"));
    switchServer->setData(QStringLiteral("switch"));
    connect(switchServer, &QAction::triggered, this, [this] { fireAndForget(m_state.switchServer()); });
    QAction *logout = menu->addAction(tr("退出登录"));
    logout->setData(QStringLiteral("logout"));
    connect(settings, &QAction::triggered, this, [this] { m_state.goSection(HomeSection::Settings); });
    // theme is captured by copy, so the lambda holds its own QovTheme after the constructor's
    // reference parameter is gone.
    connect(logout, &QAction::triggered, this, [this, theme] { logOutAsking(m_state, this, theme); });
    m_user->setMenu(menu);
    // The 34 px badge with a 17 px radius, half its size, is drawn as a circle.
    m_user->setStyleSheet(
        QStringLiteral("QToolButton#qovUserBadge { background: %1; color: %2; border: none; border-radius: 17px;"
                       " font-size: 15px; font-weight: 700; }"
                       "QToolButton#qovUserBadge::menu-indicator { image: none; width: 0; }")
            .arg(colors.tint.name(), colors.primary.name()));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 18, 1);
    layout->setSpacing(0);
    layout->addWidget(logo);
    layout->addSpacing(10);
    layout->addWidget(title);
    layout->addSpacing(18);
    layout->addWidget(m_back);
    layout->addSpacing(2);
    layout->addWidget(m_forward);
    layout->addSpacing(2);
    layout->addWidget(m_refresh);
    layout->addSpacing(16);
    layout->addWidget(m_search, 1);
    layout->addSpacing(18);
    layout->addWidget(cloud);
    layout->addSpacing(6);
    layout->addWidget(m_storages);
    layout->addSpacing(16);
    layout->addWidget(m_user);
    // Called once here so the first paint already reflects the state.
    sync();
}

// Falls back to the login page's default user when there is no config or the username is empty.
// For example, "alice" gives "A".
QString TopBar::userLetter(const AppState &state)
{
    QString name = state.config() ? state.config()->username : QString();
    if (name.isEmpty())
        name = LoginPage::kDefaultUser();
    return name.left(1).toUpper();
}

void TopBar::sync()
{
    // Back and forward are enabled only when the state has history in that direction.
    m_back->setEnabled(m_state.canGoBack());
    m_forward->setEnabled(m_state.canGoForward());
    // The box is the source of the text while the user types; navigation empties the query.
    if (m_search->text() != m_state.query())
        m_search->setText(m_state.query());
    m_clear->setVisible(!m_state.query().isEmpty());
    //: %n is the number of storages the server has mounted
    m_storages->setText(tr("%n 个存储已连接", nullptr, int(m_state.storages().size())));
    m_user->setText(userLetter(m_state));
}

// ---- tool bar

ToolBar::ToolBar(AppState &state, HomeActions &actions, const QovTheme &theme, QWidget *parent)
    : HomeBar(52, ViewColors::of(theme).page, ViewColors::of(theme).rule, Rule::Below, parent)
    , m_state(state)
{
    const ViewColors colors = ViewColors::of(theme);
    m_tabs = new CategoryTabs(state, colors, this);

    m_actionBar = new QWidget(this);
    m_actionBar->setObjectName(QStringLiteral("actionBar"));
    auto *upload =
        //: Button: upload files
        toolButton(QStringLiteral("upload_file"), tr("上传"), QStringLiteral("toolPrimary"), Qt::white, m_actionBar);
    auto *uploadFolder = toolButton(QStringLiteral("drive_folder_upload"), tr("上传文件夹"), QStringLiteral("tool"),
                                    colors.text, m_actionBar);
    auto *newFolder = toolButton(QStringLiteral("create_new_folder"), tr("新建文件夹"), QStringLiteral("tool"),
                                 colors.text, m_actionBar);
    // actions is captured by reference, so the HomeActions object must outlive this bar.
    connect(upload, &QPushButton::clicked, this, [&actions] { actions.pickAndUpload(); });
    connect(uploadFolder, &QPushButton::clicked, this, [&actions] { actions.pickFolderAndUpload(); });
    connect(newFolder, &QPushButton::clicked, this, [&actions] { actions.newFolder(); });
    m_offline = toolButton(QStringLiteral("link"), tr("离线下载"), QStringLiteral("tool"), colors.text, m_actionBar);
    connect(m_offline, &QPushButton::clicked, this, [&actions] { actions.offlineDownload(); });
    // All four buttons, including offline download, are switched on and off together by
    // whyNoNewItems in sync().
    m_makers = {upload, uploadFolder, newFolder, m_offline};

    auto *toggle = new QWidget(m_actionBar);
    toggle->setObjectName(QStringLiteral("viewToggle"));
    // The lambda captures colors, toggle and this by reference. It is only called within this
    // constructor.
    const auto viewButton = [&](const QString &icon, const QString &tip, ViewMode mode) {
        auto *button = new QPushButton(toggle);
        button->setIcon(Icons::toggle(icon, colors.muted, colors.primary, 18));
        button->setIconSize(QSize(18, 18));
        button->setCheckable(true);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setProperty("role", QStringLiteral("viewBtn"));
        button->setCursor(Qt::PointingHandCursor);
        // The buttons are checkable, so a click flips the clicked button's own checked state
        // before this runs. sync() then resets both buttons from the view mode.
        connect(button, &QPushButton::clicked, this, [this, mode] {
            m_state.setViewMode(mode);
            sync(); // a click on the raised one leaves the state alone: keep it raised
        });
        return button;
    };
    m_listButton = viewButton(QStringLiteral("view_list"), tr("列表视图"), ViewMode::List);
    m_gridButton = viewButton(QStringLiteral("grid_view"), tr("网格视图"), ViewMode::Grid);
    toggle->setFixedHeight(34);
    auto *toggleLayout = new QHBoxLayout(toggle);
    toggleLayout->setContentsMargins(3, 3, 3, 3);
    toggleLayout->setSpacing(2);
    toggleLayout->addWidget(m_listButton);
    toggleLayout->addWidget(m_gridButton);

    auto *actionLayout = new QHBoxLayout(m_actionBar);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(8);
    actionLayout->addWidget(upload);
    actionLayout->addWidget(uploadFolder);
    actionLayout->addWidget(newFolder);
    actionLayout->addWidget(m_offline);
    actionLayout->addSpacing(4);
    actionLayout->addWidget(toggle);

    m_batchBar = new QWidget(this);
    m_batchBar->setObjectName(QStringLiteral("batchBar"));
    m_count = new QLabel(m_batchBar);
    m_count->setObjectName(QStringLiteral("qovBatchCount"));
    auto *download =
        //: Button: download the selected items
        toolButton(QStringLiteral("download"), tr("下载"), QStringLiteral("toolPrimary"), Qt::white, m_batchBar);
    auto *move =
        toolButton(QStringLiteral("drive_file_move"), tr("移动到…"), QStringLiteral("tool"), colors.text, m_batchBar);
    auto *copy =
        toolButton(QStringLiteral("content_copy"), tr("复制到…"), QStringLiteral("tool"), colors.text, m_batchBar);
    auto *remove =
        //: Button: delete the selected items
        toolButton(QStringLiteral("delete"), tr("删除"), QStringLiteral("toolDanger"), colors.danger, m_batchBar);
    // This tooltip names the Delete key. The button label stays "删除".
    remove->setToolTip(tr("移到回收站 (Delete)"));
    m_more =
        //: Tooltip of the button that opens more actions for the selection
        iconButton(QStringLiteral("more_horiz"), tr("更多"), colors.text, colors.faint, 18, m_batchBar);
    m_more->setAccessibleName(tr("更多操作"));
    m_more->setPopupMode(QToolButton::InstantPopup);
    // Hides the menu arrow so the button shows only its icon.
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *more = new QMenu(m_more);
    ItemContextMenu::dress(more, theme);
    QAction *wipe = more->addAction(Icons::icon(QStringLiteral("delete_forever"), colors.danger, 18), tr("彻底删除"));
    m_more->setMenu(more);
    auto *cancel =
        //: Button: end the selection
        toolButton(QStringLiteral("close"), tr("取消"), QStringLiteral("tool"), colors.text, m_batchBar);
    cancel->setToolTip(tr("取消选择 (Esc)"));
    connect(download, &QPushButton::clicked, this, [&actions] { actions.download(); });
    connect(move, &QPushButton::clicked, this, [&actions] { actions.pickTarget(false); });
    connect(copy, &QPushButton::clicked, this, [&actions] { actions.pickTarget(true); });
    connect(remove, &QPushButton::clicked, this, [&actions] { actions.confirmDelete(); });
    connect(wipe, &QAction::triggered, this, [&actions] { actions.confirmDeleteForever(); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_state.clearSelection(); });
    auto *batchLayout = new QHBoxLayout(m_batchBar);
    batchLayout->setContentsMargins(0, 0, 0, 0);
    batchLayout->setSpacing(8);
    batchLayout->addWidget(m_count);
    batchLayout->addSpacing(4);
    // The loop order is the on-screen order of the batch row.
    for (QWidget *part : std::initializer_list<QWidget *>{download, move, copy, remove, m_more, cancel})
        batchLayout->addWidget(part);

    // Both the action row and the batch row are added. sync() keeps exactly one of them visible.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 16, 1);
    layout->setSpacing(0);
    layout->addWidget(m_tabs, 1);
    layout->addSpacing(12);
    layout->addWidget(m_actionBar);
    layout->addWidget(m_batchBar);
    sync();
}

void ToolBar::sync()
{
    m_tabs->sync();
    // Any selection at all switches to the batch row.
    const bool batch = !m_state.selected().isEmpty();
    m_actionBar->setVisible(!batch);
    m_batchBar->setVisible(batch);
    // The count label is updated only while the batch row is shown.
    if (batch)
        //: %n is the number of selected items
        m_count->setText(tr("已选 %n 项", nullptr, int(m_state.selected().size())));
    m_listButton->setChecked(m_state.viewMode() == ViewMode::List);
    m_gridButton->setChecked(m_state.viewMode() == ViewMode::Grid);
    // Only for accounts the server lets add offline downloads.
    const AlistApi *api = m_state.api();
    // A null api hides the button, as does an api that reports no offline download.
    m_offline->setVisible(api && api->canOfflineDownload());
    // An empty optional means new items may be created. Otherwise the reason becomes each button's
    // tooltip and accessible description, so a disabled button explains itself. When allowed, both
    // are set to an empty string, which clears an earlier reason.
    const std::optional<QString> why = m_state.whyNoNewItems();
    for (QPushButton *maker : std::as_const(m_makers)) {
        maker->setEnabled(!why);
        maker->setToolTip(why.value_or(QString()));
        maker->setAccessibleDescription(why.value_or(QString()));
    }
}

// ---- path bar

PathBar::PathBar(AppState &state, const QovTheme &theme, QWidget *parent)
    : HomeBar(36, ViewColors::of(theme).bar, ViewColors::of(theme).rule, Rule::Below, parent)
    , m_state(state)
    , m_colors(ViewColors::of(theme))
{
    // Both scrollbars are off, so the row only scrolls through the code in sync() that moves it to
    // the end.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent so the bar's own fill shows behind the entries.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qovPathRow { background: transparent; }"));
    auto *row = new QWidget(m_scroll);
    row->setObjectName(QStringLiteral("qovPathRow"));
    m_row = new QHBoxLayout(row);
    m_row->setContentsMargins(16, 0, 16, 0);
    m_row->setSpacing(4);
    // The spinner and the stretch stay as the last items of m_row. sync() inserts entries from
    // index 0, so they always sit before the spinner.
    m_spinner = new Spinner(13, m_colors.primary, row);
    m_row->addWidget(m_spinner);
    m_row->addStretch(1);
    m_scroll->setWidget(row);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("qovPathField"));
    //: Name of the field where a server path is typed
    m_edit->setAccessibleName(tr("路径"));
    m_edit->setPlaceholderText(tr("输入服务器上的路径，按 Enter 打开"));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit#qovPathField { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 6px; padding: 3px 8px; font-size: 13px; }")
                              .arg(theme.fieldBackground.name(), theme.text.name(), theme.primary.name()));
    m_edit->hide();
    // The filter on the field handles Escape, Enter and focus loss. The filter on the row,
    // installed below, turns clicks on its empty space into editing.
    m_edit->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->addWidget(m_scroll);
    layout->addWidget(m_edit);
    row->installEventFilter(this);
    sync();
}

// The field opens with the current path fully selected, so typing replaces it and a paste
// overwrites it.
void PathBar::editPath()
{
    m_edit->setText(m_state.currentPath());
    m_scroll->hide();
    m_edit->show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void PathBar::endEditing()
{
    // Hiding the focused field produces a FocusOut, which calls this again. The guard makes that
    // second call do nothing.
    if (m_edit->isHidden())
        return;
    m_edit->hide();
    m_scroll->show();
}

// Crumb buttons accept their own presses, so presses arrive here or at the row's filter only from
// empty space.
void PathBar::mousePressEvent(QMouseEvent *event)
{
    // A click beside the entries edits the path, as in a file manager's address bar.
    if (event->button() == Qt::LeftButton && m_edit->isHidden()) {
        editPath();
        return;
    }
    HomeBar::mousePressEvent(event);
}

bool PathBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // Non-key events get key 0, so one variable serves both key checks and the focus check
        // below.
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
        if (key == Qt::Key_Escape) {
            endEditing();
            return true;
        }
        // Taken here: a line edit passes Enter on to its parents, where it would open the list's row.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The editor closes before any open. A path equal to the current one opens nothing,
            // unless search mode is on, where reopening it leaves the search.
            const QString path = RemotePaths::normalized(m_edit->text());
            endEditing();
            if (path != m_state.currentPath() || m_state.isSearchMode())
                fireAndForget(m_state.open(path));
            return true;
        }
        // The focus event is not consumed and goes on to the default filter.
        if (event->type() == QEvent::FocusOut)
            endEditing();
    } else if (event->type() == QEvent::MouseButtonPress
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_edit->isHidden()) {
        editPath(); // the row of entries, beside them
        return true;
    }
    // Everything else, including events on the row that are not left presses while the field is
    // hidden, goes to the default filter.
    return HomeBar::eventFilter(watched, event);
}

// The breadcrumbs are rebuilt only when the segments change. For example, segments ["全部文件", "a",
// "b"] give entries and slashes at positions 0 to 4, with the last entry styled "crumbLast". Each
// entry carries its folder path in the "dropFolder" property.
void PathBar::sync()
{
    const QStringList segments = m_state.pathSegments();
    if (segments != m_segments) {
        m_segments = segments;
        // Only m_parts is deleted. m_entries holds a subset of the same pointers, so it is just
        // cleared.
        qDeleteAll(m_parts);
        m_parts.clear();
        m_entries.clear();
        QWidget *row = m_scroll->widget();
        int at = 0;
        for (int index = 0; index < segments.size(); ++index) {
            if (index > 0) {
                auto *slash = new QLabel(QStringLiteral("/"), row);
                slash->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(m_colors.faint.name()));
                m_row->insertWidget(at++, slash);
                m_parts.append(slash);
            }
            const bool last = index == segments.size() - 1;
            auto *entry = new QPushButton(segments.at(index), row);
            entry->setProperty("role", last ? QStringLiteral("crumbLast") : QStringLiteral("crumb"));
            entry->setCursor(Qt::PointingHandCursor);
            entry->setProperty("dropFolder", m_state.pathAtSegment(index));
            // The index is captured and the path is looked up from the state at click time.
            connect(entry, &QPushButton::clicked, this,
                    [this, index] { fireAndForget(m_state.open(m_state.pathAtSegment(index))); });
            m_row->insertWidget(at++, entry);
            m_parts.append(entry);
            m_entries.append(entry);
        }
        // The newest part of a long path stays in view.
        QMetaObject::invokeMethod(
            this, [this] { m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->maximum()); },
            Qt::QueuedConnection);
    }
    // The spinner follows the loading flag on every sync, even when the entries are unchanged.
    m_spinner->setVisible(m_state.loading());
}

// ---- error bar

ErrorBar::ErrorBar(AppState &state, const QovTheme &theme, QWidget *parent)
    : HomeBar(40, theme.dangerFill, theme.dangerRule, Rule::Below, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("errorBar"));
    // The icon and the retry button use the fixed danger color. The text uses the theme's
    // dangerText.
    const QColor red = QColor::fromRgba(QovTheme::kDanger);
    auto *icon = iconLabel(QStringLiteral("cloud_off"), red, 18, this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("qovErrorText"));
    m_text->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme.dangerText.name()));
    //: Button: try loading the folder again
    m_retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), red, 15), tr("重试"), this);
    m_retry->setIconSize(QSize(15, 15));
    m_retry->setProperty("role", QStringLiteral("retry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    // Retry calls refresh(), while the top bar's refresh button calls reload().
    connect(m_retry, &QPushButton::clicked, this, [this] { fireAndForget(m_state.refresh()); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 12, 1);
    layout->setSpacing(8);
    layout->addWidget(icon);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_retry);
    sync();
}

void ErrorBar::sync()
{
    // An absent error and an empty one both hide the bar. The label shows the advice, and the
    // tooltip keeps the raw error.
    const QString error = m_state.error().value_or(QString());
    setVisible(!error.isEmpty());
    m_text->setText(m_state.errorAdvice());
    m_text->setToolTip(error);
}

// ---- status bar

QString StatusBar::kPublisher()
{
    //: %1 is the program's version number
    return tr("Nuvra网盘 %1 · 自建 AList 客户端").arg(QStringLiteral(QOV_VERSION));
}

// The rule is drawn above, so this layout keeps its 1 px margin at the top.
StatusBar::StatusBar(AppState &state, const QovTheme &theme, QWidget *parent)
    : HomeBar(30, ViewColors::of(theme).bar, ViewColors::of(theme).rule, Rule::Above, parent)
    , m_state(state)
{
    const ViewColors colors = ViewColors::of(theme);
    m_spinner = new Spinner(11, colors.primary, this);
    m_searchIcon = iconLabel(QStringLiteral("search"), colors.primary, 14, this);
    m_left = new QLabel(this);
    m_total = new QLabel(this);
    m_publisher = new QLabel(kPublisher(), this);
    const QString small = QStringLiteral("font-size: 12px; color: %1;");
    m_left->setStyleSheet(small.arg(colors.muted.name()));
    m_total->setStyleSheet(small.arg(colors.muted.name()));
    m_publisher->setStyleSheet(small.arg(colors.faint.name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 1, 16, 0);
    layout->setSpacing(6);
    layout->addWidget(m_spinner);
    layout->addWidget(m_searchIcon);
    layout->addWidget(m_left);
    layout->addStretch(1);
    layout->addWidget(m_total);
    layout->addSpacing(12);
    layout->addWidget(m_publisher);
    sync();
}

QString StatusBar::leftText() const
{
    return m_left->text();
}

QString StatusBar::rightText() const
{
    // Empty whenever the total is hidden, which is whenever a query is typed.
    return m_total->isVisible() ? m_total->text() : QString();
}

void StatusBar::sync()
{
    // Counts are taken over displayItems, so they match what is shown.
    const QList<FileItem> &shown = m_state.displayItems();
    const bool searching = m_state.searching();
    const bool query = !m_state.query().trimmed().isEmpty();
    m_spinner->setVisible(searching);
    m_searchIcon->setVisible(!searching && query);
    // Folders are counted and their sizes skipped. Only files add to the byte total, kept in
    // qint64.
    qsizetype folders = 0;
    qint64 bytes = 0;
    for (const FileItem &item : shown) {
        if (item.isDir())
            ++folders;
        else
            bytes += item.size();
    }
    // Searching takes precedence, then a non-blank query, then the plain counts. A query of only
    // spaces counts as none because of trimmed().
    if (searching) {
        m_left->setText(tr("正在搜索…"));
    } else if (query) {
        // The bracketed text tells the two search sources apart: the server's index, or a walk
        // through the folders.
        const bool index = m_state.searchSource() == AppState::SearchSource::Index;
        //: In brackets after the number of search results: found through the server's search index
        const QString byIndex = tr("服务器索引");
        //: In brackets after the number of search results: found by looking through each folder
        const QString byWalk = tr("逐个文件夹查找");
        m_left->setText(
            //: %n is the number of results, %1 how they were found (the server's index or a walk through the folders)
            tr("找到 %n 个结果（%1）· 点击可跳转到所在目录", nullptr, int(shown.size())).arg(index ? byIndex : byWalk));
    } else {
        // Three counts, each with its own plural form.
        //: Status bar, first of three counts joined by " · ": all items shown
        const QString all = tr("%n 项", nullptr, int(shown.size()));
        //: Status bar, second of three counts joined by " · "
        const QString dirs = tr("%n 个文件夹", nullptr, int(folders));
        //: Status bar, third of three counts joined by " · "
        const QString files = tr("%n 个文件", nullptr, int(shown.size() - folders));
        // For example, 5 items with 2 folders give "5 项 · 2 个文件夹 · 3 个文件".
        m_left->setText(QStringList{all, dirs, files}.join(QStringLiteral(" · ")));
    }
    // The size total is hidden for any non-blank query, including while the search runs. The
    // spinner and the search icon are never shown together.
    m_total->setVisible(!query);
    //: Status bar: %1 is the total size of the files shown
    m_total->setText(tr("共 %1").arg(formatSize(bytes)));
}
