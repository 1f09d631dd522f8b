#include "ui/pages/transfer_page.h"

#include "transfers/speed_limit.h"

#include "state/app_state.h"
#include "storage/settings_store.h"
#include "transfers/transfer_manager.h"
#include "ui/theme/icons.h"
#include "ui/lists/transfer_list_model.h"
#include "ui/lists/row_keys.h"
#include "ui/lists/transfer_row_keys.h"
#include "ui/lists/row_views.h"
#include "ui/lists/transfer_row_delegate.h"
#include "ui/pages/server_task_view.h"
#include "ui/widgets/page_parts.h"
#include "ui/widgets/stat_card.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QHeaderView>
#include <QTreeView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

QString TransferPage::emptyText(int filter)
{
    switch (filter) {
    case Uploads:
        return tr("还没有上传任务");
    case Downloads:
        return tr("还没有下载任务");
    case Finished:
        return tr("还没有已完成的任务");
    case ServerTasks:
        return tr("没有服务器任务");
    default:
        return tr("暂无传输任务");
    }
}

namespace {

// The filter chips, in the order of TransferPage::Filter; each is followed by its count.
constexpr const char *kChipNames[] = {
    //: filter chip over the transfer list: every task
    QT_TRANSLATE_NOOP("TransferPage", "全部"),
    //: filter chip over the transfer list: uploads only
    QT_TRANSLATE_NOOP("TransferPage", "上传"),
    //: filter chip over the transfer list: downloads only
    QT_TRANSLATE_NOOP("TransferPage", "下载"),
    //: filter chip over the transfer list: finished tasks only
    QT_TRANSLATE_NOOP("TransferPage", "已完成"),
    //: filter chip over the transfer list: the server's background tasks
    QT_TRANSLATE_NOOP("TransferPage", "服务器任务"),
};

// The bulk buttons under the list; bulkButton() finds them by these untranslated names.
constexpr const char *kBulkNames[] = {
    //: button under the transfer list
    QT_TRANSLATE_NOOP("TransferPage", "全部暂停"),
    //: button under the transfer list
    QT_TRANSLATE_NOOP("TransferPage", "全部继续"),
    //: button under the transfer list: retries every failed task
    QT_TRANSLATE_NOOP("TransferPage", "重试失败"),
    //: button under the transfer list: removes the finished tasks
    QT_TRANSLATE_NOOP("TransferPage", "清除完成"),
    //: button under the transfer list: removes every task
    QT_TRANSLATE_NOOP("TransferPage", "清空"),
};

TransferListModel::Rows rowsFor(int filter)
{
    switch (filter) {
    case TransferPage::Uploads:
        return TransferListModel::Rows::Uploads;
    case TransferPage::Downloads:
        return TransferListModel::Rows::Downloads;
    case TransferPage::Finished:
        return TransferListModel::Rows::Succeeded;
    default:
        return TransferListModel::Rows::All;
    }
}

} // namespace

TransferPage::TransferPage(AppState &state, TransferManager *manager, SettingsStore *settings, const QovTheme &theme,
                           QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_manager(manager)
    , m_settings(settings)
    , m_theme(theme)
{
    auto *column = PageParts::setUpPage(this, theme);
    QWidget *surface = column->parentWidget();

    buildHeader(surface);
    buildStats(surface);
    buildFilter(surface);
    buildRestoredBar(surface);

    m_body = new QStackedWidget(surface);
    m_model = new TransferListModel(manager, TransferListModel::Rows::All, this);
    // A tree view without branches: it measures rows of differing height only as they are
    // shown, where a list view would lay out all of them again after every reordering.
    m_list = new RowTreeView(m_body);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setIndentation(0);
    m_list->setUniformRowHeights(false);
    m_list->setModel(m_model);
    m_delegate = new TransferRowDelegate(TransferRowDelegate::Style::Page, theme, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Per item: per pixel would add up the height of every row on each reordering.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAccessibleName(tr("传输任务"));
    m_list->setFrameShape(QFrame::NoFrame);
    connect(m_delegate, &TransferRowDelegate::actionTriggered, this, &TransferPage::run);
    m_rowKeys = attachTransferRowKeys(m_list, m_model, theme,
                                      [this](const QString &id, TransferAction action) { run(id, action); });
    m_body->addWidget(m_list);

    auto *empty = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *symbol = new QLabel(empty);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("cloud_upload"), theme.mutedText, 64));
    symbol->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(symbol);
    m_emptyText = PageParts::label(emptyText(All), 15, empty, {}, 500);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText);
    auto *hint = PageParts::label(tr("在文件列表里右键「上传 / 下载」，或直接把文件拖进窗口"), 13, empty,
                                  QStringLiteral("muted"));
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(2);
    m_body->addWidget(empty);
    m_serverView = new ServerTaskView(state, theme, m_body);
    m_body->addWidget(m_serverView);
    column->addWidget(m_body, 1);
    connect(&state, &AppState::serverTasksChanged, this, [this] {
        if (isVisible())
            sync();
    });

    buildBottomBar(surface);
    sync();
}

void TransferPage::buildHeader(QWidget *surface)
{
    QToolButton *close = nullptr;
    //: title of the transfers page
    QWidget *bar = PageParts::header(tr("传输"), m_theme, &close, surface);
    auto *row = static_cast<QHBoxLayout *>(bar->layout());
    m_speed = PageParts::label(QString(), 13, bar, QStringLiteral("muted"));
    row->addWidget(m_speed);
    row->addStretch(1);

    m_concurrency = new QToolButton(bar);
    m_concurrency->setProperty("role", QStringLiteral("box"));
    //: tool tip of the button that sets how many tasks transfer at the same time
    m_concurrency->setToolTip(tr("同时传输数"));
    m_concurrency->setAccessibleName(m_concurrency->toolTip());
    m_concurrency->setPopupMode(QToolButton::InstantPopup);
    m_concurrency->setCursor(Qt::PointingHandCursor);
    auto *menu = new QMenu(m_concurrency);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const int current = m_manager ? m_manager->maxConcurrent() : 0;
        for (int n = 1; n <= 6; ++n) {
            //: menu entry: transfer %n tasks at the same time
            QAction *item = menu->addAction(tr("同时 %n 个任务", nullptr, n));
            item->setCheckable(true);
            item->setChecked(n == current);
            connect(item, &QAction::triggered, this, [this, n] { chooseConcurrency(n); });
        }
    });
    m_concurrency->setMenu(menu);
    row->addWidget(m_concurrency);
    connect(close, &QToolButton::clicked, this, [this] { m_state.goSection(HomeSection::Files); });
    row->addWidget(close);
    surface->layout()->addWidget(bar);
}

void TransferPage::buildStats(QWidget *surface)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 16, 24, 8);
    row->setSpacing(12);
    const QStringList labels = {
        //: title of the card counting the uploads that run
        tr("正在上传"),
        //: title of the card counting the downloads that run
        tr("正在下载"),
        //: title of the card counting the finished tasks
        tr("已完成"),
        //: title of the card counting the failed tasks
        tr("失败"),
    };
    for (int i = 0; i < 4; ++i) {
        m_cards[i] = new StatCard(labels.at(i), surface);
        row->addWidget(m_cards[i], 1);
    }
    static_cast<QVBoxLayout *>(surface->layout())->addLayout(row);
}

void TransferPage::buildFilter(QWidget *surface)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(8);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    for (int i = 0; i < int(std::size(kChipNames)); ++i) {
        auto *chip = new QPushButton(surface);
        chip->setProperty("role", QStringLiteral("chip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        m_chips->addButton(chip, i);
        row->addWidget(chip);
    }
    row->addStretch(1);
    connect(m_chips, &QButtonGroup::idClicked, this, &TransferPage::setFilter);
    static_cast<QVBoxLayout *>(surface->layout())->addLayout(row);
    surface->layout()->addWidget(PageParts::divider(m_theme, surface));
}

void TransferPage::buildRestoredBar(QWidget *surface)
{
    m_restoredBar = new QWidget(surface);
    m_restoredBar->setObjectName(QStringLiteral("qovRestoredBar"));
    m_restoredBar->setAttribute(Qt::WA_StyledBackground);
    m_restoredBar->setStyleSheet(
        QStringLiteral("QWidget#qovRestoredBar { background: %1; border-radius: 8px; }").arg(m_theme.brandTint.name()));
    auto *row = new QHBoxLayout(m_restoredBar);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    m_restoredText = PageParts::label(QString(), 13, m_restoredBar);
    row->addWidget(m_restoredText, 1);
    const auto button = [this, row](const QString &text, bool danger, void (TransferManager::*answer)()) {
        auto *b = new QPushButton(text, m_restoredBar);
        b->setProperty("role", QStringLiteral("bar"));
        b->setProperty("danger", danger);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, answer] {
            if (m_manager)
                (m_manager.data()->*answer)();
        });
        row->addWidget(b);
    };
    //: button beside "上次有 N 个任务未完成": resumes those tasks
    button(tr("全部继续"), false, &TransferManager::resumeRestored);
    //: button beside "上次有 N 个任务未完成": drops those tasks
    button(tr("全部清除"), true, &TransferManager::clearRestored);
    auto *margin = new QHBoxLayout;
    margin->setContentsMargins(24, 0, 24, 8);
    margin->addWidget(m_restoredBar);
    static_cast<QBoxLayout *>(surface->layout())->addLayout(margin);
    m_restoredBar->hide();
}

void TransferPage::buildBottomBar(QWidget *surface)
{
    m_bottomRule = PageParts::divider(m_theme, surface);
    surface->layout()->addWidget(m_bottomRule);
    m_bottomBar = new QWidget(surface);
    auto *row = new QHBoxLayout(m_bottomBar);
    row->setContentsMargins(24, 10, 24, 12);
    row->setSpacing(8);
    m_count = PageParts::label(QString(), 13, m_bottomBar, QStringLiteral("muted"));
    row->addWidget(m_count);
    row->addStretch(1);
    for (int i = 0; i < int(std::size(kBulkNames)); ++i) {
        auto *button = new QPushButton(QCoreApplication::translate("TransferPage", kBulkNames[i]), m_bottomBar);
        button->setProperty("role", QStringLiteral("bar"));
        button->setProperty("danger", i >= 3);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
        m_bulk.append(button);
    }
    const auto on = [this](int i, void (TransferManager::*operation)()) {
        connect(m_bulk.at(i), &QPushButton::clicked, this, [this, operation] {
            if (m_manager)
                (m_manager.data()->*operation)();
        });
    };
    on(0, &TransferManager::pauseAll);
    on(1, &TransferManager::resumeAll);
    on(2, &TransferManager::retryAllFailed);
    on(3, &TransferManager::clearFinished);
    on(4, &TransferManager::clearAll);
    surface->layout()->addWidget(m_bottomBar);
}

QAbstractItemView *TransferPage::list() const
{
    return m_list;
}

QPushButton *TransferPage::bulkButton(const QString &text) const
{
    for (int i = 0; i < int(std::size(kBulkNames)); ++i) {
        if (text == QString::fromUtf8(kBulkNames[i]))
            return m_bulk.at(i);
    }
    return nullptr;
}

QPushButton *TransferPage::chip(int filter) const
{
    return qobject_cast<QPushButton *>(m_chips->button(filter));
}

bool TransferPage::showsEmptyState() const
{
    return m_body->currentIndex() == 1;
}

void TransferPage::setFilter(int filter)
{
    m_filter = qBound(0, filter, int(ServerTasks));
    m_model->setRows(rowsFor(m_filter));
    sync();
}

void TransferPage::chooseConcurrency(int count)
{
    if (m_settings)
        m_settings->setConcurrent(count);
    if (!m_manager)
        return;
    m_manager->setMaxConcurrent(count);
    // refresh notifies and pumps: a larger limit starts waiting tasks now.
    m_manager->refresh();
}

QMenu *TransferPage::rowMenu() const
{
    return m_rowKeys->menu();
}

void TransferPage::run(const QString &taskId, TransferAction action)
{
    if (m_manager)
        runTransferAction(*m_manager, taskId, action, revealFile);
}

void TransferPage::sync()
{
    m_model->sync();
    syncStats();
    const bool empty = m_model->rowCount() == 0;
    m_body->setCurrentIndex(m_filter == ServerTasks ? 2 : empty ? 1 : 0);
    m_emptyText->setText(emptyText(m_filter));
    const int restored = m_manager ? m_manager->restoredWaiting() : 0;
    m_restoredText->setText(tr("上次有 %n 个任务未完成", nullptr, restored));
    m_restoredBar->setVisible(restored > 0);
    syncBottomBar();
}

void TransferPage::syncStats()
{
    TransferManager *manager = m_manager;
    const double total = manager ? manager->totalSpeed() : 0;
    QStringList speed;
    if (total > 0) {
        //: %1 is the current speed of all transfers, for example "1.2 MB/s"
        speed << tr("实时速度 %1").arg(formatSpeed(total));
    }
    if (manager)
        speed << SpeedLimit::summary(manager->downloadLimit(), manager->uploadLimit());
    speed.removeAll(QString());
    m_speed->setText(speed.join(QStringLiteral(" · ")));
    //: button text: %1 is how many tasks may transfer at the same time
    m_concurrency->setText(tr("并发 %1").arg(manager ? manager->maxConcurrent() : 0));

    const QColor blue(QovTheme::kBrandBlue);
    const QColor green(QovTheme::kSuccess);
    const QColor red(QovTheme::kDanger);
    const QColor grey(QovTheme::kSecondaryGrey);
    const double up = manager ? manager->uploadSpeed() : 0;
    const double down = manager ? manager->downloadSpeed() : 0;
    const int finished = manager ? manager->finishedCount() : 0;
    const int failed = manager ? manager->failedCount() : 0;
    //: shown on a card instead of a speed while nothing transfers
    const QString idle = tr("空闲");
    m_cards[0]->setValues(manager ? manager->uploadingCount() : 0, up > 0 ? formatSpeed(up) : idle, blue);
    m_cards[1]->setValues(manager ? manager->downloadingCount() : 0, down > 0 ? formatSpeed(down) : idle, green);
    m_cards[2]->setValues(finished, finished > 0 ? formatBytes(manager->transferredBytes()) : QStringLiteral("—"),
                          grey);
    //: shown on the card of failed tasks: they can be retried
    const QString retryable = tr("可重试");
    m_cards[3]->setValues(failed, failed >= 1 ? retryable : QStringLiteral("—"), failed >= 1 ? red : grey);

    int all = 0;
    int uploads = 0;
    int downloads = 0;
    if (manager) {
        all = int(manager->tasks().size());
        for (const auto &task : manager->tasks())
            ++(task->kind == TransferKind::Upload ? uploads : downloads);
    }
    const ::ServerTasks *serverTasks = m_state.serverTasks();
    const int serverCount = serverTasks ? int(serverTasks->rows().size()) : 0;
    const int counts[5] = {all, uploads, downloads, finished, serverCount};
    for (int i = 0; i < 5; ++i) {
        QAbstractButton *chip = m_chips->button(i);
        const QString text =
            QStringLiteral("%1 %2").arg(QCoreApplication::translate("TransferPage", kChipNames[i])).arg(counts[i]);
        if (chip->text() != text) { // the counts change far less often than the speeds
            chip->setText(text);
            // A chosen chip draws its words bold (13 px, 14 px padding each side): as wide as
            // that, so choosing one does not cut them.
            QFont bold = chip->font();
            bold.setPixelSize(13);
            bold.setWeight(QFont::DemiBold);
            chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text) + 2 * 14 + 2);
        }
        chip->setChecked(i == m_filter);
    }
    // Shown once the server has work of this account to show, and while it is the filter.
    m_chips->button(ServerTasks)->setVisible(serverCount > 0 || m_filter == ServerTasks);
}

void TransferPage::syncBottomBar()
{
    TransferManager *manager = m_manager;
    const int total = manager ? int(manager->tasks().size()) : 0;
    // The server's tasks have their own bar.
    m_bottomBar->setVisible(total > 0 && m_filter != ServerTasks);
    m_bottomRule->setVisible(total > 0 && m_filter != ServerTasks);
    if (total == 0)
        return;
    const int listed = m_model->rowCount();
    if (listed == total) {
        //: under the transfer list: how many tasks there are
        m_count->setText(tr("共 %n 个任务", nullptr, total));
    } else {
        //: under the transfer list: %n tasks in all, %1 of them shown by the chosen filter
        m_count->setText(tr("共 %n 个任务（当前筛选 %1 个）", nullptr, total).arg(listed));
    }

    bool running = false;
    bool paused = false;
    bool finished = false;
    for (const auto &task : manager->tasks()) {
        running |= task->state == TransferState::Transferring || task->state == TransferState::Waiting;
        paused |= task->state == TransferState::Paused;
        finished |= task->isFinished();
    }
    m_bulk.at(0)->setEnabled(running);
    m_bulk.at(1)->setEnabled(paused);
    m_bulk.at(2)->setEnabled(manager->failedCount() >= 1);
    m_bulk.at(3)->setEnabled(finished);
    m_bulk.at(4)->setEnabled(true);
}

void TransferPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_subscription && m_manager)
        m_subscription = connect(m_manager, &TransferManager::changed, this, &TransferPage::sync);
    sync();
}

void TransferPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Leaving the section starts the next visit with every task; a minimised window does not.
    if (!event->spontaneous()) {
        m_filter = All;
        m_model->setRows(TransferListModel::Rows::All);
    }
    disconnect(m_subscription);
    m_subscription = {};
}
