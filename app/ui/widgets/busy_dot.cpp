/*
 * A fixed 16-pixel spinner that stays hidden until setRunning(true). That call shows it and starts
 * a 33 ms timer turning the arc 12 degrees per tick, and setRunning(false) hides it and stops the
 * timer.
 */
#include "ui/widgets/busy_dot.h"

#include <QPainter>

BusyDot::BusyDot(const QColor &colour, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
{
    setFixedSize(16, 16);
    setVisible(false);
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void BusyDot::setRunning(bool running)
{
    setVisible(running);
    if (running)
        m_timer.start();
    else
        m_timer.stop();
}

void BusyDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_colour, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A 2-pixel margin on each side leaves a 12-pixel square, so the 2-pixel round-capped pen
    // stays inside the 16-pixel widget.
    painter.drawArc(QRectF(2, 2, 12, 12), -m_angle * 16, 270 * 16);
}
