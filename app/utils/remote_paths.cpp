#include "utils/remote_paths.h"

#include <QStringList>

namespace RemotePaths {

QString child(const QString &folder, const QString &name)
{
    return folder == u"/" || folder.isEmpty() ? u'/' + name : folder + u'/' + name;
}

bool isOneElement(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
           && !name.contains(u'\\');
}

QString lastElement(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace RemotePaths
