/*
 * Draws a round-capped 270-degree arc that turns while the widget is shown. A 16 ms timer advances
 * the angle and repaints, paintEvent draws from that angle, and the show and hide events start and
 * stop the timer.
 */
#include "ui/widgets/arc_spinner.h"

#include <QPainter>

ArcSpinner::ArcSpinner(int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    // Each tick adds 8 degrees, so a full turn takes 45 ticks, about 0.72 s. The modulo keeps the
    // angle within 0 to 359.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void ArcSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the width but never under 2.5. For example, size 40 gives stroke 4,
    // and the inset of 3 keeps the round caps inside the widget.
    const qreal stroke = qMax(2.5, width() / 10.0);
    QPen pen(m_color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = stroke / 2 + 1;
    // Qt counts arc angles in sixteenths of a degree. A growing negative start moves the arc
    // clockwise.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_angle * 16, 270 * 16);
}

void ArcSpinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void ArcSpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
