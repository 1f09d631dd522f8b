#include "ui/theme/icons.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Shapes drawn once, on any thread (see Icons::prepareShape), untinted, kept for every later
// tint; pictures made ahead of time, handed out once.
struct Prepared
{
    QMutex mutex;
    QHash<QString, QImage> shapes;
    QHash<QString, QImage> pictures;
};

Prepared &prepared()
{
    static Prepared instance;
    return instance;
}

QString shapeKey(const QString &name, int pixels)
{
    return name + u'@' + QString::number(pixels);
}

// The file's black shapes at `pixels` square: only their coverage counts.
QImage renderShape(const QString &name, int pixels)
{
    QImage shape(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    QPainter painter(&shape);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return shape;
}

QImage readPicture(const QString &resource)
{
    // Read as PNG at once: left to guess, the reader first loads every image format plugin to ask
    // whether it reads PNG, which the first screen would wait for.
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

namespace Icons {

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const int pixels = qRound(size * devicePixelRatio);
    QImage result;
    {
        QMutexLocker lock(&prepared().mutex);
        result = prepared().shapes.value(shapeKey(name, pixels));
    }
    if (result.isNull()) {
        result = renderShape(name, pixels);
        QMutexLocker lock(&prepared().mutex);
        prepared().shapes.insert(shapeKey(name, pixels), result);
    }
    // Keep the coverage, take the colour. The painter detaches a prepared shape first.
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    painter.end();
    QPixmap tinted = QPixmap::fromImage(std::move(result));
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    return QIcon(pixmap(name, color, size));
}

QIcon toggle(const QString &name, const QColor &off, const QColor &on, int size)
{
    QIcon states;
    states.addPixmap(pixmap(name, off, size), QIcon::Normal, QIcon::Off);
    states.addPixmap(pixmap(name, on, size), QIcon::Normal, QIcon::On);
    return states;
}

QPixmap picture(const QString &resource)
{
    QImage image;
    {
        QMutexLocker lock(&prepared().mutex);
        image = prepared().pictures.take(resource);
    }
    if (image.isNull())
        image = readPicture(resource);
    return QPixmap::fromImage(std::move(image));
}

void prepareShape(const QString &name, int size, qreal devicePixelRatio)
{
    const int pixels = qRound(size * devicePixelRatio);
    QImage shape = renderShape(name, pixels);
    QMutexLocker lock(&prepared().mutex);
    prepared().shapes.insert(shapeKey(name, pixels), std::move(shape));
}

void preparePicture(const QString &resource)
{
    QImage image = readPicture(resource);
    QMutexLocker lock(&prepared().mutex);
    prepared().pictures.insert(resource, std::move(image));
}

} // namespace Icons
