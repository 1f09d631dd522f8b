#include "platform/shell_execute.h"

#include <QDesktopServices>
#include <QUrl>

namespace ShellExecute {

bool open(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace ShellExecute
