#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

/// The tinted icons a delegate paints, each made once per name, colour and size: rendering an
/// SVG per paint would cost more than the whole row.
class IconCache final
{
public:
    const QPixmap &get(const QString &name, const QColor &colour, int size) const;

private:
    mutable QHash<QString, QPixmap> m_icons;
};

/// The buttons painted inside the rows of the transfer and recycle-bin lists.
namespace RowButtons {

/// An icon button: `hoverFill` behind it when the pointer is over it (an invalid colour for
/// none), the icon centred in `box`.
void paint(QPainter *painter, const QRect &box, const QPixmap &icon, const QColor &hoverFill = QColor());

} // namespace RowButtons
