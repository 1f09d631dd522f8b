#pragma once

#include "ui/theme/qov_theme.h"

#include <QByteArray>
#include <QImage>
#include <QTimer>
#include <QWidget>

class Spinner;

/// The picture area of the image viewer: the picture fitted with its proportions kept, turned
/// and magnified about its centre by the zoom factor, inside a view that pans by dragging and
/// zooms with the wheel (its own scale, 0.2 … 6.0). The picture is decoded from its bytes at the
/// size the view needs, never larger than that or than the picture itself.
class ImageCanvas final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kMinScale = 0.2;
    static constexpr qreal kMaxScale = 6.0;

    explicit ImageCanvas(const QovTheme &theme, QWidget *parent = nullptr);

    /// Waiting for an address or the bytes.
    void showSpinner();
    /// A failure to find the picture's address, in faint grey.
    void showMessage(const QString &text);
    /// The bytes are no picture: the broken-image icon and "图片加载失败".
    void showBroken();
    /// Shows a picture from its encoded bytes; false (and the broken picture) when they do not
    /// decode.
    bool showBytes(const QByteArray &bytes);

    enum class State { Spinner, Message, Broken, Picture };
    State state() const { return m_state; }
    const QString &message() const { return m_message; }

    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal radians);
    qreal viewScale() const { return m_viewScale; }
    /// Back to the whole picture in the middle (scale 1, no panning).
    void resetView();

    /// The picture's own size and the size it is decoded at (for tests and the strip).
    QSize naturalSize() const { return m_naturalSize; }
    QSize decodedSize() const { return m_image.size(); }
    /// The device pixels the picture covers on the screen now (capped at its own size).
    QSize neededSize() const;

signals:
    void zoomChanged(qreal zoom);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void setState(State state);
    /// The picture fitted inside the area, in logical pixels, before zoom and view scale.
    QSizeF fittedSize() const;
    void decodeIfNeeded();
    QImage decode(const QSize &size) const;

    QovTheme m_theme;
    State m_state = State::Spinner;
    QString m_message;
    Spinner *m_spinner = nullptr;

    QByteArray m_bytes;
    QSize m_naturalSize;
    QImage m_image;
    QTimer m_decodeTimer;

    qreal m_zoom = 1.0;
    qreal m_rotation = 0.0;
    qreal m_viewScale = 1.0;
    QPointF m_pan;
    QPointF m_dragStart;
    QPointF m_panAtDragStart;
    bool m_dragging = false;
};
