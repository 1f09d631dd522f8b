/*
 * Wraps one child widget and shows a translucent overlay while files are dragged over it. Drag
 * enter and move accept only file URLs. On each move, an optional lookup turns the pointer's
 * screen position into a folder spot, whose rectangle is mapped into the zone's coordinates and
 * handed to the overlay. The overlay paints either that folder framed with a pill label at the
 * bottom or a centred card for the current folder, and repaints only when the spot or label
 * changes. Leaving or dropping hides the overlay and clears the spot.
 */
#include "ui/views/drop_zone.h"

#include "ui/theme/icons.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

// Only items whose text is a file URL are taken, as the window's own drags would carry.
bool isFileDrag(const QMimeData *mime)
{
    // A drag with no MIME data is refused.
    if (!mime)
        return false;
    if (mime->hasUrls()) {
        for (const QUrl &url : mime->urls()) {
            if (!url.toString().startsWith(QStringLiteral("file://")))
                return false;
        }
        // URL data holding an empty list is refused.
        return !mime->urls().isEmpty();
    }
    return mime->text().startsWith(QStringLiteral("file://"));
}

} // namespace

DropOverlay::DropOverlay(const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    // Clicks pass through to the content beneath, and the layer stays hidden until a drag arrives.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void DropOverlay::setSpot(std::optional<QRect> area, const QString &label)
{
    // Move events arrive many times a second; an unchanged spot and label cause no repaint.
    if (area == m_area && label == m_label)
        return;
    m_area = area;
    m_label = label;
    update();
}

QString DropOverlay::text() const
{
    //: while files are dragged over the folder %1
    return m_area ? tr("松开即可上传到“%1”").arg(m_label) : tr("松开即可上传到当前目录");
}

void DropOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor layer = m_theme.primary;
    // At 12% opacity the accent tints the content while leaving it readable.
    layer.setAlphaF(0.12);
    painter.fillRect(rect(), layer);

    if (m_area) {
        // The folder framed, and a pill at the bottom that leaves the rows in sight.
        DropHighlight::paintFrame(painter, *m_area, m_theme);
        QFont font = painter.font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        // Elided in the middle to leave 40 px on each side; the pill adds 64 px to the text, 48 px
        // for the icon on the left and 16 px on the right, matching the text rectangle below.
        const QString line = QFontMetrics(font).elidedText(text(), Qt::ElideMiddle, width() - 80);
        const int pillWidth = QFontMetrics(font).horizontalAdvance(line) + 64;
        // 44 px tall with 22 px corners, so its ends are round; its bottom sits 28 px above the
        // overlay's bottom.
        const QRectF pill((width() - pillWidth) / 2.0, height() - 72, pillWidth, 44);
        painter.setPen(QPen(m_theme.primary, 2));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(pill, 22, 22);
        painter.drawPixmap(QPointF(pill.left() + 20, pill.center().y() - 10),
                           Icons::pixmap(QStringLiteral("cloud_upload"), m_theme.primary, 20));
        painter.setPen(QColor(QovTheme::kDarkText));
        painter.drawText(pill.adjusted(48, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, line);
        return;
    }

    const QSize cardSize(320, 180);
    // Centred: in an 800x600 overlay the 320x180 card spans from (240, 210) to (560, 390).
    const QRectF card(QPointF((width() - cardSize.width()) / 2.0, (height() - cardSize.height()) / 2.0), cardSize);
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(m_theme.primary, 2));
    painter.drawPath(path);

    const QPixmap icon = Icons::pixmap(QStringLiteral("cloud_upload"), m_theme.primary, 56);
    // Half the 56 px icon's width to the left of centre puts it in the middle of the card.
    painter.drawPixmap(QPointF(card.center().x() - 28, card.top() + 34), icon);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor(QovTheme::kDarkText));
    painter.drawText(QRectF(card.left(), card.top() + 104, card.width(), 40), Qt::AlignCenter, text());
}

DropZone::DropZone(QWidget *child, const QovTheme &theme, std::function<void(const QStringList &)> onDrop,
                   QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_overlay(new DropOverlay(theme, this))
    , m_onDrop(std::move(onDrop))
{
    setAcceptDrops(true);
    // The overlay was made before the child was moved here, so it is raised to sit above the
    // child.
    m_child->setParent(this);
    m_overlay->raise();
}

void DropZone::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Child and overlay both fill the whole zone.
    m_child->setGeometry(rect());
    m_overlay->setGeometry(rect());
}

void DropZone::setHover(bool hover)
{
    m_hover = hover;
    if (!hover)
        m_overlay->setSpot(std::nullopt, QString());
    m_overlay->setVisible(hover);
    if (hover)
        m_overlay->raise();
}

void DropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isFileDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // Accepting the enter is what lets Qt send the move and drop events that follow.
    event->acceptProposedAction();
    setHover(true);
}

void DropZone::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isFileDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Without a lookup, or with no folder under the pointer, the card for the current folder is
    // shown.
    const std::optional<DropSpot> spot = m_spotAt ? m_spotAt(mapToGlobal(event->position().toPoint())) : std::nullopt;
    if (spot && spot->widget) {
        // spot->rect is in the spot widget's coordinates; only its top-left corner is mapped and
        // its size kept.
        const QRect area(spot->widget->mapTo(this, spot->rect.topLeft()), spot->rect.size());
        m_overlay->setSpot(area, spot->label);
    } else {
        m_overlay->setSpot(std::nullopt, QString());
    }
}

void DropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    setHover(false);
    QWidget::dragLeaveEvent(event);
}

void DropZone::dropEvent(QDropEvent *event)
{
    // The host's window queues every drop inside it (its application-wide event filter sees
    // this one too); the coordinator brings the files. This only ends the hover.
    setHover(false);
    // Accepted so the drag's source sees the drop as taken.
    event->acceptProposedAction();
}
