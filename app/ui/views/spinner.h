#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

/// A turning arc in one colour, for work whose length is unknown. Turns only while visible.
class Spinner final : public QWidget
{
    Q_OBJECT

public:
    Spinner(const QColor &color, int size, QWidget *parent = nullptr);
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
    int m_angle = 0;
};
