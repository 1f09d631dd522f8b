#include "host_window.h"

#include "drop_queue.h"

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

} // namespace

HostWindow::HostWindow(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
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
    std::vector<std::u16string> paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths.emplace_back(reinterpret_cast<const char16_t *>(path.utf16()), path.size());
    }
    qov::processDropQueue().push(std::move(paths));
    event->acceptProposedAction();
}
