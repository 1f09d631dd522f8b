#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

/// The Material icons of the screens, tinted.
namespace Icons {

/// `name` as in app/assets/icons (without ".svg"), drawn in `color` at `size` logical pixels.
QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 2.0);
QIcon icon(const QString &name, const QColor &color, int size = 24);
/// A PNG picture from the resources, such as ":/assets/logo.png".
QPixmap picture(const QString &resource);

} // namespace Icons
