/*
 * Declares the busy spinner, whose angle the timer advances; setColor repaints at once with the
 * new colour.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

/// A small turning arc for "busy"; turns only while shown.
class Spinner final : public QWidget
{
    Q_OBJECT

public:
    Spinner(int size, const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QTimer m_timer;
    // Start of the arc in degrees, kept within 0 to 359 by the modulo in the timer slot.
    int m_angle = 0;
};
