/*
 * Builds the pieces of the settings page. tile lays out a row with an icon, a title over an
 * optional subtitle that the caller gets back for later updates, and a trailing control that it
 * reparents into the row. heading makes a section label. ThemeOption is a checkable button that
 * paints its own icon, label, border and focus ring from the theme it was given.
 */
#include "ui/views/settings_tiles.h"

#include "ui/theme/icons.h"
#include "ui/widgets/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace SettingsTiles {

QWidget *tile(const QString &icon, const QColor &iconColour, const QString &title, QLabel **subtitle, QWidget *trailing,
              const QovTheme &theme, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(60);
    auto *layout = new QHBoxLayout(row);
    // With margins of 10 above and below, the 60 px minimum leaves a 40 px band for the icon and
    // text.
    layout->setContentsMargins(24, 10, 24, 10);
    layout->setSpacing(16);
    auto *iconLabel = new QLabel(row);
    iconLabel->setPixmap(Icons::pixmap(icon, iconColour, 22));
    layout->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = PageParts::label(title, 14, row, {}, 500);
    titleLabel->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(titleLabel);
    // The subtitle starts empty; the caller fills it through the returned pointer.
    if (subtitle) {
        *subtitle = PageParts::label(QString(), 12, row, QStringLiteral("muted"));
        texts->addWidget(*subtitle);
    }
    // A stretch of 1 pushes the trailing control to the right edge.
    layout->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
        // With a title, it becomes the control's buddy and accessible name; an empty title leaves
        // both unset.
        if (!title.isEmpty()) {
            titleLabel->setBuddy(trailing);
            trailing->setAccessibleName(title);
        }
    }
    Q_UNUSED(theme)
    return row;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *label = PageParts::label(text, 12, parent, QStringLiteral("muted"), 600);
    label->setContentsMargins(24, 16, 24, 4);
    return label;
}

} // namespace SettingsTiles

ThemeOption::ThemeOption(const QString &value, const QString &label, const QString &icon, const QovTheme &theme,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_icon(icon)
    , m_theme(theme)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    // Auto-exclusive: among sibling options, checking one unchecks the rest.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    // The 120 by 72 hint is also the smallest size; the width may grow, the height stays fixed.
    setMinimumSize(sizeHint());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThemeOption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const QColor accent = on ? m_theme.primary : m_theme.mutedText;
    const QColor fill = on ? m_theme.brandTint : QColor(Qt::transparent);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(on ? m_theme.primary : m_theme.border, on ? 1.5 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
    // The 24 px icon is centred across the width at 12 from the top, and the label fills the band
    // from 42 to 62.
    painter.drawPixmap(QPointF((width() - 24) / 2.0, 12), Icons::pixmap(m_icon, accent, 24));
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(on ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(on ? m_theme.primary : m_theme.mutedText);
    painter.drawText(QRect(0, 42, width(), 20), Qt::AlignCenter, text());
    // The dotted ring, 3 inside the border, shows keyboard focus.
    if (hasFocus()) {
        painter.setPen(QPen(m_theme.primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), 8, 8);
    }
}
