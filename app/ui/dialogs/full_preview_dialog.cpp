/*
 * Shows a preview widget in a frameless modal dialog laid over the main window. The constructor
 * moves the content into a frame. follow() then picks a black or themed background, coverWindow()
 * matches the dialog to the top-level window's geometry, and placeFrame() sizes the frame: the
 * whole area when fullscreen, otherwise a centred box with a rounded mask. An event filter on the
 * top-level window reruns coverWindow() on moves and resizes, and the dialog's own resizes
 * re-place the frame.
 */
#include "ui/dialogs/full_preview_dialog.h"

#include "platform/window_fullscreen.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

FullPreviewDialog::FullPreviewDialog(QWidget *content, const QovTheme &theme, QWidget *window,
                                     WindowFullscreen &fullscreen)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog)
    , m_theme(theme)
    , m_window(window)
    , m_content(content)
{
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(content->windowTitle());
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("previewFrame"));
    m_frame->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(m_frame);
    layout->addWidget(content);
    // The close signal is looked up at run time with string-based connect. A content widget that
    // declares closeRequested() closes the dialog; any other widget simply does not.
    if (content->metaObject()->indexOfSignal("closeRequested()") >= 0)
        connect(content, SIGNAL(closeRequested()), this, SLOT(accept()));

    connect(&fullscreen, &WindowFullscreen::activeChanged, this, &FullPreviewDialog::follow);
    if (m_window)
        m_window->window()->installEventFilter(this);
    follow(fullscreen.active());
    // With no window, coverWindow() does nothing, so the dialog takes the content size plus a
    // margin on each side: 900 + 48 by 640 + 48, that is 948 × 688.
    if (!m_window)
        resize(kContentSize + QSize(2 * kMargin, 2 * kMargin));
    content->setFocus();
}

void FullPreviewDialog::follow(bool fullscreen)
{
    m_fills = fullscreen;
    m_frame->setStyleSheet(QStringLiteral("QFrame#previewFrame { background: %1; }")
                               .arg(fullscreen ? QStringLiteral("black") : m_theme.surface.name()));
    coverWindow();
    placeFrame();
    update();
}

void FullPreviewDialog::coverWindow()
{
    if (!m_window)
        return;
    const QWidget *top = m_window->window();
    setGeometry(QRect(top->mapToGlobal(QPoint(0, 0)), top->size()));
}

void FullPreviewDialog::placeFrame()
{
    if (m_fills) {
        m_frame->setGeometry(rect());
        m_frame->clearMask();
        return;
    }
    const QSize room = size() - QSize(2 * kMargin, 2 * kMargin);
    // The box is the content size limited to the room left inside the margins, but never below 200
    // × 160. For example, a 700 × 500 dialog leaves 652 × 452 of room, so the box is 652 × 452 and
    // sits at (24, 24).
    const QSize box = kContentSize.boundedTo(room).expandedTo(QSize(200, 160));
    m_frame->setGeometry(QRect(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box));
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(m_frame->rect()), kCornerRadius, kCornerRadius);
    m_frame->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void FullPreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeFrame();
}

void FullPreviewDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fills ? QColor(Qt::black) : QColor::fromRgba(kVeil));
}

bool FullPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (m_window && watched == m_window->window() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

void showFullPreview(QWidget *content, const QovTheme &theme, QWidget *window)
{
    const QPointer<FullPreviewDialog> dialog(
        new FullPreviewDialog(content, theme, window, WindowFullscreen::instance()));
    dialog->exec();
    delete dialog.data();
}
