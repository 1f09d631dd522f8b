/*
 * Shows one image as a view that can be panned, zoomed and rotated, or else a spinner, a message
 * or a broken-image sign in its place. showBytes keeps the encoded bytes and the image's full
 * size, and it decodes only as many pixels as the current view needs. Zooming, wheel scaling and
 * resizing restart a 120 ms single-shot timer whose timeout calls decodeIfNeeded, so a run of
 * changes leads to a single decode. Two scales multiply: m_zoom, set from outside and reported by
 * zoomChanged, and m_viewScale, set by the wheel and reset together with the pan by resetView.
 */
#include "ui/previews/image_canvas.h"

#include "ui/theme/icons.h"
#include "ui/widgets/spinner.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// Decoding again costs time: only when the view needs noticeably more pixels, and then with
// some room for the next steps of zooming.
constexpr qreal kRedecodeAbove = 1.15;
// For example, a view needing 1150 px against a 1000 px decode keeps that decode; a view needing
// 1200 px decodes again at ceil(1200 × 1.25) = 1500 px, capped at the full size.
constexpr qreal kDecodeHeadroom = 1.25;

} // namespace

ImageCanvas::ImageCanvas(const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    // Without tracking, moves arrive only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    m_spinner = new Spinner(32, m_theme.primary, this);
    m_decodeTimer.setSingleShot(true);
    m_decodeTimer.setInterval(120);
    connect(&m_decodeTimer, &QTimer::timeout, this, &ImageCanvas::decodeIfNeeded);
    setState(State::Spinner);
}

void ImageCanvas::setState(State state)
{
    m_state = state;
    m_spinner->setVisible(state == State::Spinner);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    // Leaving the Picture state drops the bytes and the image, and decodeIfNeeded then returns
    // early.
    if (state != State::Picture) {
        m_bytes.clear();
        m_image = QImage();
        m_naturalSize = QSize();
    }
    update();
}

void ImageCanvas::showSpinner()
{
    setState(State::Spinner);
}

void ImageCanvas::showMessage(const QString &text)
{
    m_message = text;
    setState(State::Message);
}

void ImageCanvas::showBroken()
{
    setState(State::Broken);
}

bool ImageCanvas::showBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // This size comes from the header alone, without decoding any pixels.
    QSize natural = reader.size();
    if (!reader.canRead() || natural.isEmpty()) {
        // Formats that cannot tell their size up front are decoded once to learn it.
        const QImage whole = QImage::fromData(bytes);
        if (whole.isNull()) {
            showBroken();
            return false;
        }
        natural = whole.size();
    }
    m_bytes = bytes;
    m_naturalSize = natural;
    m_image = QImage();
    // The state is set directly, because setState would clear the bytes just stored.
    m_state = State::Picture;
    m_spinner->hide();
    // The first decode happens here, and if it leaves no image the picture counts as broken.
    decodeIfNeeded();
    if (m_image.isNull()) {
        showBroken();
        return false;
    }
    update();
    return true;
}

QSizeF ImageCanvas::fittedSize() const
{
    if (m_naturalSize.isEmpty() || width() <= 0 || height() <= 0)
        return QSizeF();
    // A 4000×3000 image in an 800×500 canvas fits as 666.67×500.
    return QSizeF(m_naturalSize).scaled(QSizeF(size()), Qt::KeepAspectRatio);
}

QSize ImageCanvas::neededSize() const
{
    const QSizeF fitted = fittedSize();
    if (fitted.isEmpty())
        return QSize();
    // The device pixel ratio is part of the factor, so the decode matches physical pixels. With
    // zoom 1, view scale 2 and ratio 1.5, the 666.67×500 fit needs 2001×1500.
    const qreal factor = m_zoom * m_viewScale * devicePixelRatioF();
    QSize needed(qCeil(fitted.width() * factor), qCeil(fitted.height() * factor));
    // If either side exceeds the full size, both sides are replaced by it, which keeps the aspect
    // ratio.
    if (needed.width() > m_naturalSize.width() || needed.height() > m_naturalSize.height())
        needed = m_naturalSize;
    return needed.expandedTo(QSize(1, 1));
}

void ImageCanvas::decodeIfNeeded()
{
    if (m_state != State::Picture || m_bytes.isEmpty())
        return;
    const QSize needed = neededSize();
    if (needed.isEmpty())
        return;
    // An existing decode within 15% of the need on both sides is good enough.
    if (!m_image.isNull() && needed.width() <= m_image.width() * kRedecodeAbove
        && needed.height() <= m_image.height() * kRedecodeAbove)
        return;
    QSize target(qCeil(needed.width() * kDecodeHeadroom), qCeil(needed.height() * kDecodeHeadroom));
    if (target.width() > m_naturalSize.width() || target.height() > m_naturalSize.height())
        target = m_naturalSize;
    const QImage decoded = decode(target);
    // A failed decode keeps the previous image on screen.
    if (!decoded.isNull())
        m_image = decoded;
    update();
}

QImage ImageCanvas::decode(const QSize &size) const
{
    QBuffer buffer;
    buffer.setData(m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Orientation metadata is applied while reading.
    reader.setAutoTransform(true);
    // The full size is read without scaling.
    if (size != m_naturalSize)
        reader.setScaledSize(size);
    return reader.read();
}

void ImageCanvas::setZoom(qreal zoom)
{
    const qreal bounded = qBound(kMinScale, zoom, kMaxScale);
    // The fuzzy compare avoids a decode and a signal when the clamped value has not changed.
    if (qFuzzyCompare(bounded, m_zoom))
        return;
    m_zoom = bounded;
    m_decodeTimer.start();
    update();
    emit zoomChanged(m_zoom);
}

void ImageCanvas::setRotation(qreal radians)
{
    // Rotation needs no more pixels, so it does not start the decode timer.
    m_rotation = radians;
    update();
}

void ImageCanvas::resetView()
{
    m_viewScale = 1.0;
    m_pan = QPointF();
    update();
}

void ImageCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_decodeTimer.start();
}

void ImageCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (m_state) {
    case State::Spinner:
        return;
    case State::Message: {
        painter.setPen(m_theme.faintText);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    case State::Broken: {
        const QPixmap icon = Icons::pixmap(QStringLiteral("broken_image"), m_theme.mutedText, 48);
        const QPointF centre = QRectF(rect()).center();
        painter.drawPixmap(QPointF(centre.x() - 24, centre.y() - 40), icon);
        painter.setPen(m_theme.mutedText);
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.drawText(QRectF(0, centre.y() + 14, width(), 24), Qt::AlignHCenter | Qt::AlignTop, tr("图片加载失败"));
        return;
    }
    case State::Picture:
        break;
    }
    if (m_image.isNull())
        return;
    const QSizeF fitted = fittedSize();
    // The transforms apply in this order: move to the centre plus the pan, then scale, then
    // rotate. Scaling and rotation therefore happen about the picture's centre, and a decode of
    // any resolution is drawn into the fitted rectangle.
    painter.translate(QRectF(rect()).center() + m_pan);
    painter.scale(m_viewScale * m_zoom, m_viewScale * m_zoom);
    painter.rotate(qRadiansToDegrees(m_rotation));
    painter.drawImage(QRectF(QPointF(-fitted.width() / 2, -fitted.height() / 2), fitted), m_image);
}

void ImageCanvas::wheelEvent(QWheelEvent *event)
{
    if (m_state != State::Picture) {
        event->ignore();
        return;
    }
    // One notch is 120 units, and each notch multiplies the scale by 1.1, so two notches give
    // 1.21.
    const qreal steps = event->angleDelta().y() / 120.0;
    const qreal scale = qBound(kMinScale, m_viewScale * std::pow(1.1, steps), kMaxScale);
    // The point under the pointer stays where it is.
    const QPointF centre = QRectF(rect()).center();
    const QPointF offset = event->position() - centre - m_pan;
    // The pan shifts so the image point under the pointer stays put. For example, a pointer 100 px
    // right of the picture's centre with the scale doubled moves the pan 100 px left.
    m_pan += offset - offset * (scale / m_viewScale);
    m_viewScale = scale;
    m_decodeTimer.start();
    update();
    event->accept();
}

void ImageCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStart = event->position();
        m_panAtDragStart = m_pan;
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void ImageCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // The pan follows the pointer from where the drag began.
        m_pan = m_panAtDragStart + (event->position() - m_dragStart);
        update();
    }
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
}

void ImageCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only a left double click emits the signal.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
