#include "ui/pages/trash_page.h"

#include "ui/dialogs/conflict_dialog.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "ui/theme/icons.h"
#include "ui/lists/trash_list_model.h"
#include "ui/lists/row_keys.h"
#include "ui/lists/row_views.h"
#include "ui/lists/trash_row_delegate.h"
#include "ui/widgets/busy_dot.h"
#include "ui/widgets/page_parts.h"
#include "utils/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

QString TrashPage::kWarning()
{
    // The wide space keeps the warning apart from the count and size before it.
    //: follows "N 个条目 · 占用 <size>" on the recycle bin's info line
    return QStringLiteral("\u3000") + tr("回收站内容仍占用网盘空间，清空后不可恢复");
}

namespace {

constexpr int kPurgeFailedMs = 4000;

} // namespace

TrashPage::TrashPage(AppState &state, TrashService *service, const QovTheme &theme, std::function<void()> onChanged,
                     QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_service(service)
    , m_theme(theme)
    , m_onChanged(std::move(onChanged))
{
    auto *column = PageParts::setUpPage(this, theme);
    QWidget *surface = column->parentWidget();

    QToolButton *close = nullptr;
    //: title of the recycle bin page
    QWidget *bar = PageParts::header(tr("回收站"), theme, &close, surface);
    auto *barRow = static_cast<QHBoxLayout *>(bar->layout());
    barRow->addStretch(1);
    //: button in the recycle bin's header: deletes everything in it for good
    const QString emptyLabel = tr("清空");
    m_empty =
        new QPushButton(Icons::icon(QStringLiteral("delete_sweep"), QColor(QovTheme::kDanger), 18), emptyLabel, bar);
    m_empty->setProperty("role", QStringLiteral("text"));
    m_empty->setProperty("danger", true);
    m_empty->setCursor(Qt::PointingHandCursor);
    connect(m_empty, &QPushButton::clicked, this, [this] { fireAndForget(empty()); });
    barRow->addWidget(m_empty);
    connect(close, &QToolButton::clicked, this, [this] { m_state.goSection(HomeSection::Files); });
    barRow->addWidget(close);
    column->addWidget(bar);

    auto *infoLine = new QFrame(surface);
    infoLine->setProperty("role", QStringLiteral("infoLine"));
    auto *infoRow = new QHBoxLayout(infoLine);
    infoRow->setContentsMargins(12, 8, 12, 8);
    infoRow->setSpacing(8);
    auto *infoIcon = new QLabel(infoLine);
    infoIcon->setPixmap(Icons::pixmap(QStringLiteral("info"), theme.primary, 16));
    infoRow->addWidget(infoIcon);
    m_info = PageParts::label(QString(), 12, infoLine, QStringLiteral("muted"));
    infoRow->addWidget(m_info);
    m_spinner = new BusyDot(theme.primary, infoLine);
    infoRow->addWidget(m_spinner);
    infoRow->addStretch(1);
    auto *infoMargin = new QHBoxLayout;
    infoMargin->setContentsMargins(24, 12, 24, 8);
    infoMargin->addWidget(infoLine);
    column->addLayout(infoMargin);

    m_body = new QStackedWidget(surface);
    m_model = new TrashListModel(this);
    m_list = new RowListView(m_body);
    m_list->setModel(m_model);
    m_delegate = new TrashRowDelegate(theme, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAccessibleName(tr("回收站条目"));
    connect(m_delegate, &TrashRowDelegate::clicked, this, &TrashPage::runRow);
    // The row's buttons from the keyboard: Enter or Space restores, Delete deletes for good
    // (after asking), the context-menu key (or a right click) offers both.
    m_rowKeys = new RowKeys(
        m_list, theme,
        [this](int row, int key) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                runRow(row, TrashRowDelegate::Button::Restore);
            else if (key == Qt::Key_Delete)
                runRow(row, TrashRowDelegate::Button::Purge);
            else
                return false;
            return true;
        },
        [this](int row) {
            if (m_busy || !m_model->entryAt(row))
                return RowKeys::Actions();
            //: menu entry of an item in the recycle bin: puts it back where it was
            const QString restore = tr("还原");
            //: menu entry of an item in the recycle bin: deletes it for good
            const QString purge = tr("彻底删除");
            return RowKeys::Actions{{restore,
                                     [this, row] {
                                         runRow(row, TrashRowDelegate::Button::Restore);
                                     }},
                                    {purge, [this, row] {
                                         runRow(row, TrashRowDelegate::Button::Purge);
                                     }}};
        });
    m_body->addWidget(m_list);

    auto *emptyState = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(emptyState);
    emptyColumn->addStretch(1);
    auto *symbol = new QLabel(emptyState);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("delete"), theme.mutedText, 64));
    symbol->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(symbol);
    auto *emptyTitle = PageParts::label(tr("回收站是空的"), 15, emptyState, {}, 500);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto *emptyHint =
        PageParts::label(tr("删除的文件和文件夹会先放到这里，可以随时还原"), 13, emptyState, QStringLiteral("muted"));
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyHint);
    emptyColumn->addStretch(2);
    m_body->addWidget(emptyState);
    column->addWidget(m_body, 1);

    reload();
}

bool TrashPage::showsEmptyState() const
{
    return m_body->currentIndex() == 1;
}

void TrashPage::runRow(int row, TrashRowDelegate::Button button)
{
    const TrashEntry *entry = m_model->entryAt(row);
    if (!entry || m_busy)
        return;
    fireAndForget(button == TrashRowDelegate::Button::Restore ? restore(*entry) : purge(*entry));
}

QMenu *TrashPage::rowMenu() const
{
    return m_rowKeys->menu();
}

void TrashPage::reload()
{
    m_model->setEntries(m_service ? m_service->list() : QList<TrashEntry>());
    const TrashStats stats = m_service ? m_service->stats() : TrashStats{};
    //: %n items in the recycle bin, %1 the space they take
    m_info->setText(tr("%n 个条目 · 占用 %1", nullptr, stats.count).arg(formatSize(stats.totalSize)) + kWarning());
    m_body->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
    m_empty->setVisible(m_model->rowCount() > 0);
    setBusy(m_busy);
}

void TrashPage::setBusy(bool busy)
{
    m_busy = busy;
    m_empty->setEnabled(!busy);
    m_delegate->setBusy(busy);
    m_spinner->setRunning(busy);
    m_list->viewport()->update();
}

bool TrashPage::stillShown(const QPointer<TrashPage> &page)
{
    if (!page)
        return false;
    if (!page->isVisible()) {
        // Hidden, not gone: the next showing reloads, and the buttons must work again then.
        page->setBusy(false);
        return false;
    }
    return true;
}

void TrashPage::finishAction()
{
    setBusy(false);
    reload();
    if (m_onChanged)
        m_onChanged();
}

QCoro::Task<> TrashPage::restore(TrashEntry entry)
{
    if (m_busy || !m_service)
        co_return;
    QPointer<TrashPage> self(this);
    setBusy(true);
    // A name taken where it goes back is asked about over this page.
    auto skipped = std::make_shared<bool>(false);
    const ConflictRun::Ask ask = [self, skipped,
                                  theme = m_theme](const ConflictQuestion &question) -> std::optional<ConflictAnswer> {
        if (!self)
            return std::nullopt;
        std::optional<ConflictAnswer> answer = askConflict(self, theme, question);
        *skipped = !answer || answer->choice == ConflictChoice::Skip;
        return answer;
    };
    const std::optional<QString> restored = co_await m_service->restore(entry, ask);
    if (!stillShown(self))
        co_return;
    finishAction();
    if (!restored && *skipped)
        co_return; // the user left it in the recycle bin
    if (restored && *restored == entry.name) {
        emit showSnack(tr("已还原「%1」").arg(entry.name), QColor(QovTheme::kSuccess), PageParts::kSnackMs);
    } else if (restored) {
        //: %1 is the item's name, %2 the new name it was restored under
        emit showSnack(tr("原位置已有「%1」，已还原为「%2」").arg(entry.name, *restored), QColor(QovTheme::kSuccess),
                       PageParts::kSnackMs);
    } else {
        emit showSnack(tr("还原失败：原位置不可用"), QColor(QovTheme::kDanger), PageParts::kSnackMs);
    }
}

QCoro::Task<> TrashPage::purge(TrashEntry entry)
{
    if (m_busy || !m_service)
        co_return;
    //: title of the question before deleting an item of the recycle bin for good
    const QString title = tr("彻底删除");
    const QString text = tr("「%1」将被永久删除，无法恢复。确定吗？").arg(entry.name);
    //: button of that question that deletes the item
    const QString confirm = tr("永久删除");
    const bool confirmed = PageParts::confirmDanger(this, title, text, confirm);
    if (!confirmed || m_busy)
        co_return;
    QPointer<TrashPage> self(this);
    setBusy(true);
    const bool purged = co_await m_service->purge(entry);
    if (!stillShown(self))
        co_return;
    finishAction();
    if (!purged)
        emit showSnack(tr("删除失败"), QColor(QovTheme::kDanger), kPurgeFailedMs);
}

QCoro::Task<> TrashPage::empty()
{
    if (m_busy || !m_service)
        co_return;
    const QString title = tr("清空回收站");
    const QString text = tr("将永久删除 %n 个条目，无法恢复。确定吗？", nullptr, m_model->rowCount());
    //: button of the question before emptying the recycle bin
    const QString confirm = tr("清空");
    const bool confirmed = PageParts::confirmDanger(this, title, text, confirm);
    if (!confirmed || m_busy)
        co_return;
    QPointer<TrashPage> self(this);
    setBusy(true);
    co_await m_service->empty();
    if (!stillShown(self))
        co_return;
    finishAction();
}

void TrashPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_busy)
        reload();
}
