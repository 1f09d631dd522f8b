/*
 * Draws a 270-degree arc that a timer turns while the widget is shown. The timer steps the angle
 * and asks for a repaint, and showing or hiding the widget starts or stops it.
 */
#include "ui/views/spinner.h"

#include <QPainter>

#include <algorithm>

Spinner::Spinner(const QColor &color, int size, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 8 degrees every 16 ms is one full turn in 45 steps, 720 ms.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the width and at least 2: a 24 px spinner draws 2.4.
    const qreal stroke = std::max(2.0, width() / 10.0);
    QPen pen(m_color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Qt counts angles in sixteenths of a degree; a growing m_angle moves the start clockwise.
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent *)
{
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_timer.stop();
}
