#include "ui/views/category_tabs.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

CategoryTabs::CategoryTabs(AppState &state, const ViewColors &colors, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_colors(colors)
{
    setFrameShape(QFrame::NoFrame);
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
    m_layout->addStretch(1);
    setWidget(m_row);
    setStyleSheet(QStringLiteral("QScrollArea, QWidget#qovTabsRow { background: transparent; }"
                                 "QPushButton[role=\"tab\"] { border: none; border-radius: 8px; padding: 6px 12px;"
                                 " font-size: 13px; color: %1; background: transparent; }"
                                 "QPushButton[role=\"tab\"]:hover { color: %3; }"
                                 "QPushButton[role=\"tab\"]:checked { color: %2; background: %4; font-weight: 600; }")
                      .arg(colors.muted.name(), colors.primary.name(), colors.text.name(), colors.tint.name()));
    sync();
}

QString CategoryTabs::labelFor(const QString &path)
{
    if (path == u"/") {
        //: tab of the root folder, listing every storage
        return tr("全部");
    }
    return path.startsWith(u'/') ? path.mid(1) : path;
}

QSize CategoryTabs::sizeHint() const
{
    return QSize(m_row->sizeHint().width(), 44);
}

void CategoryTabs::sync()
{
    const QStringList paths = m_state.categories();
    if (paths != m_paths) {
        m_paths = paths;
        qDeleteAll(m_tabs);
        m_tabs.clear();
        for (int index = 0; index < paths.size(); ++index) {
            auto *tab = new QPushButton(labelFor(paths.at(index)), m_row);
            tab->setProperty("role", QStringLiteral("tab"));
            tab->setCheckable(true);
            tab->setCursor(Qt::PointingHandCursor);
            tab->setFocusPolicy(Qt::TabFocus);
            tab->setProperty("dropFolder", paths.at(index));
            connect(tab, &QPushButton::clicked, this, [this, index] { fireAndForget(m_state.switchCategory(index)); });
            // Wide enough for the semi-bold label of the active tab.
            QFont bold = tab->font();
            bold.setPixelSize(13);
            bold.setWeight(QFont::DemiBold);
            tab->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(tab->text()) + 26);
            m_layout->insertWidget(index, tab);
            m_tabs.append(tab);
        }
        updateGeometry();
    }
    for (int index = 0; index < m_tabs.size(); ++index)
        m_tabs.at(index)->setChecked(index == m_state.categoryIndex());
}
