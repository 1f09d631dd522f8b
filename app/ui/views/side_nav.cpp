/*
 * Builds the navigation rail from a fixed table of sections, with a stretch that pushes the
 * recycle bin and a refresh button to the bottom. Each RailButton sends its section to tap, which
 * asks the AppState to switch unless the transfer or trash service that section needs is missing.
 * sync marks the button of the current section and sets the badges for active transfers and trash
 * entries. It also keeps one connection to the current TransferManager's changed signal, so that
 * transfer progress calls sync again.
 */
#include "ui/views/side_nav.h"

#include "state/app_state.h"
#include "ui/theme/icons.h"
#include "ui/widgets/feedback_overlay.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct RailEntry
{
    HomeSection section;
    const char *icon;
    const char *label; ///< translated in the "SideNav" context
};

// Labels are only marked here and are translated when each button is built.
constexpr RailEntry kTop[] = {
    //: navigation rail, a short label under an icon: the file browser
    {HomeSection::Files, "folder_copy", QT_TRANSLATE_NOOP("SideNav", "文件")},
    //: navigation rail: uploads and downloads
    {HomeSection::Transfer, "swap_vert", QT_TRANSLATE_NOOP("SideNav", "传输")},
    //: navigation rail: every picture on the server
    {HomeSection::Pictures, "image", QT_TRANSLATE_NOOP("SideNav", "图片")},
    //: navigation rail: every video on the server
    {HomeSection::Videos, "movie", QT_TRANSLATE_NOOP("SideNav", "视频")},
    //: navigation rail: every document on the server
    {HomeSection::Docs, "description", QT_TRANSLATE_NOOP("SideNav", "文档")},
    //: navigation rail
    {HomeSection::Settings, "settings", QT_TRANSLATE_NOOP("SideNav", "设置")},
};
//: navigation rail
constexpr RailEntry kTrash{HomeSection::Trash, "delete", QT_TRANSLATE_NOOP("SideNav", "回收站")};

// Waiting, transferring and paused tasks count as active; tasks in any other state do not, and no
// manager gives 0.
int activeTransfers(const TransferManager *manager)
{
    if (!manager)
        return 0;
    int count = 0;
    for (const auto &task : manager->tasks()) {
        if (task->state == TransferState::Waiting || task->state == TransferState::Transferring
            || task->state == TransferState::Paused)
            ++count;
    }
    return count;
}

} // namespace

RailButton::RailButton(const QString &icon, const QString &label, const ViewColors &colors, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_colors(colors)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Fixed at 60 by 56, so every rail item has the same size.
    setFixedSize(sizeHint());
}

QSize RailButton::sizeHint() const
{
    return QSize(60, 56);
}

void RailButton::setActive(bool active)
{
    // Setting an unchanged value skips the repaint.
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void RailButton::setBadge(int count)
{
    if (count == m_badge)
        return;
    m_badge = count;
    // The badge is read as the accessible description, and the text is empty when there is no
    // badge.
    setAccessibleDescription(badgeText(count));
    update();
}

QString RailButton::badgeText(int count)
{
    // Zero or negative gives no badge; 5 gives "5", 100 gives "99+".
    if (count <= 0)
        return QString();
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

void RailButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Active items get a tinted background, hovered ones a light one, and others none.
    if (m_active) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colors.tint);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colors.rule);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const QColor color = m_active ? m_colors.primary : m_colors.muted;
    const QRect iconRect((width() - 20) / 2, 9, 20, 20);
    painter.drawPixmap(iconRect, Icons::pixmap(m_icon, color, 20, devicePixelRatioF()));
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(m_active ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(color);
    // The label starts 4 below the icon: the icon's bottom is at 28, so the text begins at 32.
    painter.drawText(QRect(0, iconRect.bottom() + 4, width(), 16), Qt::AlignHCenter | Qt::AlignTop, text());

    const QString badge = badgeText(m_badge);
    if (badge.isEmpty())
        return;
    QFont small = this->font();
    small.setPixelSize(9);
    small.setWeight(QFont::DemiBold);
    painter.setFont(small);
    const int textWidth = painter.fontMetrics().horizontalAdvance(badge);
    const int pillHeight = 15;
    // The pill is at least as wide as it is tall: a text 6 px wide gives max(15, 14) = 15, a round
    // dot.
    const int pillWidth = std::max(pillHeight, textWidth + 8);
    // At the icon's top right corner: 4 above it, 8 beyond its right edge.
    const QRectF pill(iconRect.right() + 1 + 8 - pillWidth, iconRect.top() - 4, pillWidth, pillHeight);
    painter.setPen(QPen(Qt::white, 1));
    // The white outline sets the pill apart from the icon beneath it.
    painter.setBrush(m_colors.danger);
    painter.drawRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, badge);
}

SideNav::SideNav(AppState &state, const ViewColors &colors, std::function<void()> onRefresh, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_colors(colors)
{
    // Fixed at kWidth, 72, which leaves 6 on each side of the 60 px buttons.
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 10, 6, 10);
    layout->setSpacing(4);
    const auto add = [this, layout](const RailEntry &entry) {
        auto *button = new RailButton(QLatin1String(entry.icon), QCoreApplication::translate("SideNav", entry.label),
                                      m_colors, this);
        const HomeSection section = entry.section;
        // Each button passes its own section to tap.
        connect(button, &QAbstractButton::clicked, this, [this, section] { tap(section); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons.append({entry.section, button});
    };
    for (const RailEntry &entry : kTop)
        add(entry);
    layout->addStretch(1);
    // Added after the stretch, the recycle bin sits at the bottom above the refresh button.
    add(kTrash);
    m_refresh = new QToolButton(this);
    m_refresh->setIcon(Icons::icon(QStringLiteral("refresh"), colors.muted, 20));
    m_refresh->setIconSize(QSize(20, 20));
    //: tooltip of the refresh button at the rail's bottom
    m_refresh->setToolTip(tr("刷新"));
    m_refresh->setAccessibleName(m_refresh->toolTip());
    m_refresh->setProperty("role", QStringLiteral("nav"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    // A null onRefresh makes the button do nothing.
    connect(m_refresh, &QToolButton::clicked, this, [onRefresh = std::move(onRefresh)] {
        if (onRefresh)
            onRefresh();
    });
    layout->addWidget(m_refresh, 0, Qt::AlignHCenter);
    // Sets the first active mark and badges and connects to the transfer manager.
    sync();
}

RailButton *SideNav::button(HomeSection section) const
{
    // A linear search over the few buttons; a section with no button gives null.
    for (const auto &[entry, button] : m_buttons) {
        if (entry == section)
            return button;
    }
    return nullptr;
}

void SideNav::followTransferManager()
{
    TransferManager *manager = m_state.transferManager();
    // Reconnects only when the manager has changed; the old connection is dropped first, so a
    // replaced manager no longer triggers sync.
    if (manager == m_watched)
        return;
    disconnect(m_transferConnection);
    m_watched = manager;
    if (manager)
        m_transferConnection = connect(manager, &TransferManager::changed, this, &SideNav::sync);
}

void SideNav::sync()
{
    // The manager is checked on each sync, so one that appears later is picked up.
    followTransferManager();
    for (const auto &[section, button] : m_buttons)
        button->setActive(section == m_state.section());
    // Both lookups name sections that the constructor always adds, so the buttons exist.
    button(HomeSection::Transfer)->setBadge(activeTransfers(m_state.transferManager()));
    const TrashService *trash = m_state.trashService();
    button(HomeSection::Trash)->setBadge(trash ? trash->stats().count : 0);
}

void SideNav::tap(HomeSection section)
{
    FeedbackOverlay::SnackOptions options;
    options.durationMs = 4000;
    // With the needed service missing, a 4-second message appears and the section stays as it is.
    if (section == HomeSection::Transfer && !m_state.transferManager()) {
        FeedbackOverlay::snackBar(this, tr("传输模块尚未就绪，请重新登录"), options);
        return;
    }
    if (section == HomeSection::Trash && !m_state.trashService()) {
        FeedbackOverlay::snackBar(this, tr("回收站尚未就绪，请重新登录"), options);
        return;
    }
    m_state.goSection(section);
}

void SideNav::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colors.bar);
    painter.setPen(m_colors.rule);
    // A 1 px rule at x = width - 1 marks the rail's right edge.
    painter.drawLine(width() - 1, 0, width() - 1, height());
}
