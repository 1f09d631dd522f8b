#include "utils/remote_paths.h"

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

} // namespace RemotePaths
