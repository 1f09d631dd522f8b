#pragma once

#include <QWidget>

/// Stands in for the application shell until the screens exist.
class PlaceholderView final : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderView(QWidget *parent = nullptr);
};
