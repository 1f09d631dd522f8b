#include "utils/virtual_level.h"

#include "utils/remote_paths.h"

#include <QCoreApplication>

bool VirtualLevel::isVirtual(const QString &absPath) const
{
    if (mountPaths) {
        // A folder is in a storage when it is a mount path or lies inside one.
        for (const QString &mount : *mountPaths) {
            const QString root = RemotePaths::normalized(mount);
            if (root == absPath || root == u"/" || RemotePaths::isInside(absPath, root))
                return false;
        }
        return true;
    }
    return providerTells && provider == u"unknown";
}

QString VirtualLevel::reason()
{
    return QCoreApplication::translate(
        "VirtualLevel", "这里是服务器的虚拟目录，不属于任何存储，不能新建文件夹或上传；请先进入一个存储");
}
