#include "platform/shell_execute.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace ShellExecute {

bool open(const QString &target)
{
    // Web addresses go as they are; a local file must exist (the launcher would start anyway).
    const QUrl url(target);
    if (url.scheme().size() > 1)
        return QDesktopServices::openUrl(url);
    if (!QFileInfo::exists(target))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

} // namespace ShellExecute
