#pragma once

#include "ui/theme/qov_theme.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class WindowFullscreen;

/// The modal dialog the previews open in: a dark veil over the window and the preview in the
/// middle, 900 × 640 with rounded corners; while the window is fullscreen the preview fills it,
/// black and square. It closes when the preview asks to (its `closeRequested()` signal).
class FullPreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize kContentSize{900, 640};
    static constexpr int kMargin = 24;
    static constexpr int kCornerRadius = 12;
    static constexpr QRgb kVeil = 0xCC0A0F1A;

    /// Takes `content`; `window` is the main window it covers (none: the dialog keeps its size).
    FullPreviewDialog(QWidget *content, const QovTheme &theme, QWidget *window, WindowFullscreen &fullscreen);

    QWidget *content() const { return m_content; }
    QFrame *frame() const { return m_frame; }
    bool fillsWindow() const { return m_fills; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(bool fullscreen);
    void coverWindow();
    void placeFrame();

    QovTheme m_theme;
    QPointer<QWidget> m_window;
    QFrame *m_frame = nullptr;
    QWidget *m_content = nullptr;
    bool m_fills = false;
};

/// Shows `content` in the preview dialog over `window` until it closes.
void showFullPreview(QWidget *content, const QovTheme &theme, QWidget *window);
