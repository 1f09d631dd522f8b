/*
 * Keeps tinted icon pixmaps by name, colour and size, and paints an icon centred in a box with an
 * optional rounded hover fill.
 */
#include "ui/lists/row_buttons.h"

#include "ui/theme/icons.h"

#include <QPainter>

const QPixmap &IconCache::get(const QString &name, const QColor &colour, int size) const
{
    // The colour includes its alpha, so two colours differing only in alpha get separate entries.
    const QString key = name + u'|' + colour.name(QColor::HexArgb) + u'|' + QString::number(size);
    auto it = m_icons.find(key);
    if (it == m_icons.end())
        it = m_icons.insert(key, Icons::pixmap(name, colour, size));
    return *it;
}

namespace RowButtons {

void paint(QPainter *painter, const QRect &box, const QPixmap &icon, const QColor &hoverFill)
{
    if (hoverFill.isValid()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(hoverFill);
        painter->drawRoundedRect(box, 6, 6);
    }
    // Centred by device-independent size: a 64 px pixmap at ratio 2 is placed as 32 px.
    const QSize size = icon.deviceIndependentSize().toSize();
    painter->drawPixmap(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                        icon);
}

} // namespace RowButtons
