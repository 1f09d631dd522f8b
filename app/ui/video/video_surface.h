#pragma once

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

/// Paints the frames of a player's video sink centred at their aspect ratio (16:9 before the
/// first frame), on black, with room for widgets drawn over it: unlike QVideoWidget, whose
/// native window would cover the controls.
class VideoSurface final : public QWidget
{
    Q_OBJECT

public:
    explicit VideoSurface(QWidget *parent = nullptr);

    QVideoSink *sink() const { return m_sink; }
    /// Widgets kept over the picture: one centred, one along the bottom edge.
    void setOverlays(QWidget *centre, QWidget *bottom);
    /// The rectangle the picture fills.
    QRect pictureRect() const;
    bool hasFrame() const { return m_frame.isValid(); }

signals:
    void tapped();
    void pointerMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void placeOverlays();

    QVideoSink *m_sink = nullptr;
    QVideoFrame m_frame;
    QWidget *m_centre = nullptr;
    QWidget *m_bottom = nullptr;
};
