#include "host_window.h"

#include "drop_queue.h"
#include "host_platform.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

bool hasLocalFiles(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

void queueLocalFiles(const QMimeData *mime, QPoint at)
{
    if (!mime)
        return;
    std::vector<std::u16string> paths;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths.emplace_back(reinterpret_cast<const char16_t *>(path.utf16()), path.size());
    }
    qov::processDropQueue().push(std::move(paths), qov::DropPoint{at.x(), at.y()});
}

} // namespace

HostWindow::HostWindow(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    // A drop lands on whichever widget accepted the drag (the home page's drop zone, say):
    // it is queued here, once, wherever in this window it lands.
    qApp->installEventFilter(this);
}

bool HostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Drop) {

        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            const auto *drop = static_cast<QDropEvent *>(event);
            queueLocalFiles(drop->mimeData(), widget->mapTo(this, drop->position().toPoint()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool HostWindow::event(QEvent *event)
{
    // A new native window (Qt may recreate it) needs the drop registration and theme again.
    if (event->type() == QEvent::WinIdChange)
        HostPlatform::prepareWindow(*this);
    return QWidget::event(event);
}

void HostWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void HostWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void HostWindow::dropEvent(QDropEvent *event)
{
    // Already queued by the event filter.
    event->acceptProposedAction();
}
