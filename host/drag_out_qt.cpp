// qov_start_drag_out on systems other than Windows: a QDrag with the files' URLs.

#include "drag_out_args.h"
#include "exports.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

std::int32_t qov_start_drag_out(const char *json)
{
    if (!json)
        return qov::kInvalidArgument;
    const std::vector<std::u16string> paths = qov::parseDragOutArgument(json);
    if (paths.empty())
        return qov::kInvalidArgument;
    QWidget *source = QApplication::activeWindow();
    if (!source && !QApplication::topLevelWidgets().isEmpty())
        source = QApplication::topLevelWidgets().first();
    if (!source)
        return qov::kFail;
    QList<QUrl> urls;
    for (const auto &path : paths)
        urls.append(QUrl::fromLocalFile(QString::fromUtf16(path.data(), qsizetype(path.size()))));
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    auto *drag = new QDrag(source); // Qt deletes it when the drag has ended
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return 0;
}
