#pragma once

#include <QAbstractButton>
#include <QColor>

/// An on/off switch: a rounded track with a knob, brand blue when on.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT

public:
    ToggleSwitch(const QColor &onColour, const QColor &offColour, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {44, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_on;
    QColor m_off;
};
