#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

/// A small turning arc that says "working"; turns only while running and visible.
class BusyDot final : public QWidget
{
    Q_OBJECT

public:
    BusyDot(const QColor &colour, QWidget *parent = nullptr);
    void setRunning(bool running);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    QTimer m_timer;
    int m_angle = 0;
};
