/*
 * A floating frame in its parent's bottom-right corner that sums up the transfer queue: a
 * clickable header with a state icon, counts and total speed, and a body listing a short selection
 * of tasks, with a button that calls back to open the full list. sync rebuilds it all from the
 * manager on every change, on each showing of the parent and on expanding, and hides the panel
 * when the manager has no tasks. The parent's resize and show events, caught in eventFilter, keep
 * the panel anchored and catch up on syncs skipped while hidden.
 */
#include "ui/lists/transfer_panel.h"

#include "transfers/transfer_manager.h"
#include "ui/theme/icons.h"
#include "ui/lists/transfer_list_model.h"
#include "ui/lists/row_views.h"
#include "ui/lists/transfer_row_delegate.h"
#include "ui/lists/transfer_row_keys.h"
#include "ui/widgets/page_parts.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 48;
constexpr int kLinkHeight = 40;
// Gap kept between the panel and its parent's right and bottom edges.
constexpr int kMargin = 16;

} // namespace

TransferPanel::TransferPanel(TransferManager *manager, const QovTheme &theme, std::function<void()> onOpenAll,
                             QWidget *parent)
    : QFrame(parent)
    , m_manager(manager)
    , m_theme(theme)
    , m_onOpenAll(std::move(onOpenAll))
{
    setObjectName(QStringLiteral("qovTransferPanel"));
    setFixedWidth(kWidth);
    // The frame rule is scoped by object name, so the rounded border styles the panel itself and
    // not the list view, which is also a QFrame.
    setStyleSheet(
        PageParts::styleSheet(theme)
        + QStringLiteral("QFrame#qovTransferPanel { background: %1; border: 1px solid %2; border-radius: 14px; }"
                         "QWidget#qovPanelHeader { background: transparent; }"
                         "QListView { background: transparent; }")
              .arg(theme.surface.name(), theme.border.name()));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(theme.shadow);
    setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(this);
    // One-pixel margins keep children inside the frame's one-pixel border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("qovPanelHeader"));
    m_header->setFixedHeight(kHeaderHeight);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setAccessibleName(tr("展开或收起传输列表"));
    // Header clicks arrive through eventFilter; the header is a plain widget, not a button.
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(14, 0, 12, 0);
    row->setSpacing(8);
    m_icon = new QLabel(m_header);
    row->addWidget(m_icon);
    m_title = PageParts::label(QString(), 14, m_header, {}, 600);
    row->addWidget(m_title, 1);
    m_speed = PageParts::label(QString(), 12, m_header, QStringLiteral("muted"));
    row->addWidget(m_speed);
    m_chevron = new QLabel(m_header);
    row->addWidget(m_chevron);
    layout->addWidget(m_header);

    m_body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(PageParts::divider(theme, m_body));
    // Panel rows are up to five unfinished tasks plus the newest two successes, or the newest four
    // when nothing is unfinished, so at most seven.
    m_model = new TransferListModel(manager, TransferListModel::Rows::Panel, this);
    m_list = new RowListView(m_body);
    m_list->setModel(m_model);
    m_delegate = new TransferRowDelegate(TransferRowDelegate::Style::Panel, theme, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    //: accessible name of the list in the transfer panel
    m_list->setAccessibleName(tr("传输任务"));
    // Mouse clicks on row buttons and the keyboard path attached below both end in run.
    connect(m_delegate, &TransferRowDelegate::actionTriggered, this, &TransferPanel::run);
    // The rows' buttons from the keyboard and for screen readers, as on the transfer page.
    attachTransferRowKeys(m_list, m_model, theme,
                          [this](const QString &id, TransferAction action) { run(id, action); });
    bodyColumn->addWidget(m_list);
    bodyColumn->addWidget(PageParts::divider(theme, m_body));
    m_openAll = new QPushButton(tr("查看全部传输任务"), m_body);
    m_openAll->setProperty("role", QStringLiteral("text"));
    m_openAll->setFixedHeight(kLinkHeight);
    m_openAll->setCursor(Qt::PointingHandCursor);
    connect(m_openAll, &QPushButton::clicked, this, [this] {
        if (m_onOpenAll)
            m_onOpenAll();
    });
    bodyColumn->addWidget(m_openAll);
    layout->addWidget(m_body);

    // Watching the parent lets the panel follow its size and resync when it shows.
    if (parent)
        parent->installEventFilter(this);
    // Subscribed for the panel's whole life: it must see the first task to appear at all.
    if (m_manager)
        m_subscription = connect(m_manager, &TransferManager::changed, this, &TransferPanel::sync);
    // The first sync sets the header and visibility before any change arrives.
    sync();
}

void TransferPanel::setExpanded(bool expanded)
{
    m_expanded = expanded;
    sync();
}

bool TransferPanel::bodyShown() const
{
    return !m_body->isHidden();
}

QString TransferPanel::titleText() const
{
    return m_title->text();
}

void TransferPanel::sync()
{
    // Read through the QPointer, so a manager deleted since reads as null.
    TransferManager *manager = m_manager;
    // Hidden with its section: the next showing of the parent syncs again.
    if (parentWidget() && !parentWidget()->isVisible())
        return;
    if (!manager || manager->isEmpty()) {
        hide();
        return;
    }
    const QList<TransferManager::TaskPtr> active = manager->active();
    const QList<TransferManager::TaskPtr> paused = manager->paused();
    QColor colour;
    if (!active.isEmpty()) {
        // With uploads and downloads both under way, the download symbol wins.
        m_iconName = manager->downloadingCount() >= 1 ? QStringLiteral("download") : QStringLiteral("upload");
        colour = QColor(QovTheme::kBrandBlue);
    } else if (!paused.isEmpty()) {
        m_iconName = QStringLiteral("pause_circle");
        colour = QColor(QovTheme::kPaused);
    } else {
        m_iconName = QStringLiteral("check_circle");
        colour = QColor(QovTheme::kSuccess);
    }
    m_icon->setPixmap(Icons::pixmap(m_iconName, colour, 20));

    QString title;
    if (!active.isEmpty() || !paused.isEmpty()) {
        QStringList parts;
        if (manager->uploadingCount() > 0) {
            //: part of the transfer panel's title: how many uploads are under way
            parts << tr("上传 %n", nullptr, manager->uploadingCount());
        }
        if (manager->downloadingCount() > 0) {
            //: part of the transfer panel's title: how many downloads are under way
            parts << tr("下载 %n", nullptr, manager->downloadingCount());
        }
        if (!paused.isEmpty()) {
            //: part of the transfer panel's title: how many transfers are paused
            parts << tr("暂停 %n", nullptr, int(paused.size()));
        }
        // Only nonzero counts become parts: two uploads and one paused transfer give two parts
        // joined by a middle dot.
        title = parts.join(QStringLiteral(" · "));
    } else {
        // Nothing running or paused: the finished wording when some task finished, otherwise the
        // idle wording.
        title = manager->finishedCount() > 0 ? tr("传输完成") : tr("暂无进行中任务");
    }
    m_title->setText(title);
    const double speed = manager->totalSpeed();
    m_speed->setText(speed > 0 ? formatSpeed(speed) : QString());
    m_speed->setVisible(speed > 0);
    m_chevron->setPixmap(Icons::pixmap(m_expanded ? QStringLiteral("expand_more") : QStringLiteral("expand_less"),
                                       m_theme.mutedText, 20));

    // Running or paused work forces the body open; with only finished tasks it shows only while
    // expanded.
    const bool body = m_expanded || !active.isEmpty() || !paused.isEmpty();
    m_body->setVisible(body);
    if (body) {
        // The model is synced only while the body shows, skipping its rebuild when collapsed.
        m_model->sync();
        const int rows = m_model->rowCount();
        // Rows are taken as all the same height, matching the view's uniform item sizes, so seven
        // rows of height h need 7h, capped at kBodyMaxHeight, past which the list scrolls.
        const int rowHeight = m_delegate->sizeHint(QStyleOptionViewItem(), m_model->index(0)).height();
        m_list->setFixedHeight(qMin(rows * rowHeight, kBodyMaxHeight));
    }
    show();
    // The size is settled before placing, because the position depends on the new height.
    adjustSize();
    placeInParent();
}

void TransferPanel::placeInParent()
{
    if (QWidget *host = parentWidget()) {
        // For a 1200×800 host and a panel 300 high, the panel's top lands at 800 − 300 − 16 = 484.
        move(host->width() - width() - kMargin, host->height() - height() - kMargin);
        // Raised so sibling widgets added later do not cover it.
        raise();
    }
}

bool TransferPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        toggleExpanded();
        // The release is consumed so nothing else under the header reacts to it.
        return true;
    }
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            placeInParent();
        else if (event->type() == QEvent::Show)
            sync();
    }
    return QFrame::eventFilter(watched, event);
}

void TransferPanel::run(const QString &taskId, TransferAction action)
{
    // Without a manager the action is dropped.
    if (m_manager)
        runTransferAction(*m_manager, taskId, action, revealFile);
}
