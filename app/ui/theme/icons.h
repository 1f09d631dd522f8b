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
/// For a checkable button: `off` while unchecked, `on` while checked.
QIcon toggle(const QString &name, const QColor &off, const QColor &on, int size);
/// A PNG picture from the resources, such as ":/assets/logo.png".
QPixmap picture(const QString &resource);

/// Made on any thread before the first screen needs them, so it only tints or wraps them.
void prepareShape(const QString &name, int size, qreal devicePixelRatio = 2.0);
/// The next picture() of `resource` takes this image instead of reading the file.
void preparePicture(const QString &resource);

} // namespace Icons
