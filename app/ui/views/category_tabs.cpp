/*
 * Shows one checkable button per quick-folder path from the app state in a horizontally scrolling
 * row, with an arrow button at each end for tabs out of view. sync rebuilds the buttons only when
 * the path list differs from the one it last saw, then checks the active index and scrolls that
 * tab into view once for each new active index. A click asks the state to switch to that index;
 * the checked marks are set again only when sync is next called. The arrows are placed, shown or
 * hidden whenever the scroll bar's value or range or the widget's size changes.
 */
#include "ui/views/category_tabs.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"

#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

CategoryTabs::CategoryTabs(AppState &state, const ViewColors &colors, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_colors(colors)
{
    setFrameShape(QFrame::NoFrame);
    // Fixed at 44 px, the same height sizeHint gives; with both scroll bars off, only the arrows,
    // the wheel and focus move the row.
    setFixedHeight(44);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("qovTabsRow"));
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(12, 6, 12, 6);
    m_layout->setSpacing(6);
    // The stretch stays last, keeping the tabs packed to the left; sync inserts each tab before it
    // by index.
    m_layout->addStretch(1);
    setWidget(m_row);
    // Tabs that do not fit are reached by the arrows, the wheel, or Tab (which scrolls the
    // focused tab into view); the arrows take no focus.
    const auto arrow = [this, &colors](const QString &icon, const QString &name, int direction) {
        auto *button = new QToolButton(this);
        button->setIcon(Icons::icon(icon, colors.muted, 18));
        button->setAccessibleName(name);
        button->setToolTip(name);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoRaise(true);
        // The page colour behind the arrow hides the tabs passing under it.
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; }").arg(colors.page.name()));
        // Hidden until placeArrows finds tabs beyond that end.
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, direction] {
            QScrollBar *bar = horizontalScrollBar();
            // Each click moves three quarters of the visible width, for example 300 px in a 400 px
            // viewport; QScrollBar clamps the value to its range.
            bar->setValue(bar->value() + direction * viewport()->width() * 3 / 4);
        });
        return button;
    };
    m_before = arrow(QStringLiteral("chevron_left"), tr("更多标签（向左）"), -1);
    m_after = arrow(QStringLiteral("chevron_right"), tr("更多标签（向右）"), 1);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CategoryTabs::placeArrows);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &CategoryTabs::placeArrows);
    setStyleSheet(QStringLiteral("QScrollArea, QWidget#qovTabsRow { background: transparent; }"
                                 "QPushButton[role=\"tab\"] { border: none; border-radius: 8px; padding: 6px 12px;"
                                 " font-size: 13px; color: %1; background: transparent; }"
                                 "QPushButton[role=\"tab\"]:hover { color: %3; }"
                                 "QPushButton[role=\"tab\"]:checked { color: %2; background: %4; font-weight: 600; }")
                      .arg(colors.muted.name(), colors.primary.name(), colors.text.name(), colors.tint.name()));
    // Builds the first set of tabs from the state's current list.
    sync();
}

QString CategoryTabs::labelFor(const QString &path)
{
    if (path == u"/") {
        //: tab of the root folder, listing every storage
        return tr("全部");
    }
    // Example: "/Downloads" gives "Downloads"; a path without a leading slash is used as it is.
    return path.startsWith(u'/') ? path.mid(1) : path;
}

QSize CategoryTabs::sizeHint() const
{
    // The width is that of the whole row of tabs, so a layout with enough room shows every tab
    // without scrolling.
    return QSize(m_row->sizeHint().width(), 44);
}

void CategoryTabs::sync()
{
    const QStringList paths = m_state.categories();
    if (paths != m_paths) {
        m_paths = paths;
        // Reset so that the active tab is brought into view again after a rebuild.
        m_shownActive = -1;
        // The old buttons and their click handlers go together, since each handler holds an index
        // into the old list.
        qDeleteAll(m_tabs);
        m_tabs.clear();
        for (int index = 0; index < paths.size(); ++index) {
            auto *tab = new QPushButton(labelFor(paths.at(index)), m_row);
            tab->setProperty("role", QStringLiteral("tab"));
            tab->setCheckable(true);
            tab->setCursor(Qt::PointingHandCursor);
            tab->setFocusPolicy(Qt::TabFocus);
            tab->setProperty("dropFolder", paths.at(index));
            // The captured index stays right because the whole set is made again whenever the list
            // changes.
            connect(tab, &QPushButton::clicked, this, [this, index] { fireAndForget(m_state.switchCategory(index)); });
            // Wide enough for the semi-bold label of the active tab.
            QFont bold = tab->font();
            bold.setPixelSize(13);
            bold.setWeight(QFont::DemiBold);
            // Measured in the 13 px DemiBold face the checked style uses, plus 26 px for the
            // style's 12 px padding on each side, so checking a tab never widens it.
            tab->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(tab->text()) + 26);
            m_layout->insertWidget(index, tab);
            m_tabs.append(tab);
        }
        // The row's preferred width changed, so the enclosing layout must ask for sizeHint again.
        updateGeometry();
    }
    const int active = m_state.categoryIndex();
    for (int index = 0; index < m_tabs.size(); ++index)
        m_tabs.at(index)->setChecked(index == active);
    // A tab chosen elsewhere (a path typed, a folder opened) comes into view; the row stays where
    // the user scrolled it otherwise.
    if (active != m_shownActive && active >= 0 && active < m_tabs.size()) {
        m_shownActive = active;
        // The 28 px side margin keeps the tab clear of the 28 px arrow that may cover that end.
        ensureWidgetVisible(m_tabs.at(active), 28, 0);
    }
}

void CategoryTabs::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeArrows();
}

void CategoryTabs::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // A horizontal wheel or trackpad gives x; a plain wheel has only y and moves the row instead.
    // One 120-unit notch scrolls 60 px, and a downward notch, with negative y, moves toward the
    // right.
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->value() - steps / 2);
    // Accepted so the wheel is not passed on to a parent that would scroll too.
    event->accept();
}

void CategoryTabs::placeArrows()
{
    const QScrollBar *bar = horizontalScrollBar();
    const int side = 28;
    // Both arrows are laid over the ends of the scroll area, each as tall as the widget.
    m_before->setGeometry(0, 0, side, height());
    m_after->setGeometry(width() - side, 0, side, height());
    // Each arrow shows only while the row can still scroll toward its end; when everything fits,
    // the range is empty and both hide.
    m_before->setVisible(bar->value() > bar->minimum());
    m_after->setVisible(bar->value() < bar->maximum());
    // Raised each time so they stay above the viewport holding the tabs.
    m_before->raise();
    m_after->raise();
}
