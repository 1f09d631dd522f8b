/*
 * Renders video frames from its own QVideoSink onto a plain widget and keeps two overlay widgets
 * positioned over the picture. Each frame the sink delivers is stored and triggers a repaint.
 * paintEvent converts only the latest stored frame to an image and draws it letterboxed on black
 * inside pictureRect. Resizes and setOverlays both re-place the overlays, and mouse releases and
 * moves are passed on as signals for the owner.
 */
#include "ui/video/video_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVideoSink>

VideoSurface::VideoSurface(QWidget *parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
{
    setMouseTracking(true);
    // Every pixel is painted, black first, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // update() merges repeated requests, so a burst of frames between paints costs one paint of
    // the newest frame.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        update();
    });
}

void VideoSurface::setOverlays(QWidget *centre, QWidget *bottom)
{
    m_centre = centre;
    m_bottom = bottom;
    placeOverlays();
}

QRect VideoSurface::pictureRect() const
{
    QSize aspect = m_frame.isValid() ? m_frame.size() : QSize(16, 9);
    if (aspect.isEmpty())
        aspect = QSize(16, 9);
    // Example: a 1920x1080 frame in an 800x600 widget scales to 800x450 and is placed at (0, 75),
    // leaving black bands of 75 px above and below.
    const QSize fitted = aspect.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid())
        return;
    // Converted only for frames that are painted, not for every frame decoded.
    const QImage image = m_frame.toImage();
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), image);
    }
}

void VideoSurface::resizeEvent(QResizeEvent *)
{
    placeOverlays();
}

void VideoSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit tapped();
}

void VideoSurface::mouseMoveEvent(QMouseEvent *)
{
    emit pointerMoved();
}

void VideoSurface::placeOverlays()
{
    if (m_centre) {
        const QSize hint = m_centre->sizeHint();
        m_centre->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
    }
    if (m_bottom) {
        const int height = m_bottom->sizeHint().height();
        m_bottom->setGeometry(0, this->height() - height, width(), height);
    }
}
