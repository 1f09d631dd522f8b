/*
 * Draws a 270-degree arc whose start moves 30 degrees every 50 ms. The timer runs only between
 * showEvent and hideEvent, so a hidden spinner causes no repaints.
 */
#include "ui/widgets/spinner.h"

#include <QPainter>

Spinner::Spinner(int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(size, size);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, width() / 7.0);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF circle = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt angles are in sixteenths of a degree, and a negative start turns the arc clockwise: a
    // full turn takes 12 ticks, which is 600 ms.
    painter.drawArc(circle, -m_angle * 16, 270 * 16);
}
