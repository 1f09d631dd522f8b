/*
 * Paints a checkable button as a pill-shaped track in the on or off colour, with a white knob at
 * the matching end. While the button has keyboard focus, it also draws a thin outline in the on
 * colour.
 */
#include "ui/widgets/toggle_switch.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QColor &onColour, const QColor &offColour, QWidget *parent)
    : QAbstractButton(parent)
    , m_on(onColour)
    , m_off(offColour)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? m_on : m_off);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob sits 2 px inside the track on every side: at the 44 by 24 size the track is 22
    // high, so the knob is 18.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_on, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
}
