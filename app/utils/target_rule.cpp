#include "utils/target_rule.h"

#include "utils/remote_paths.h"

namespace TargetRule {

std::optional<QString> refusal(const QStringList &sources, const QString &target, bool copy)
{
    const QString verb = copy ? QStringLiteral("复制") : QStringLiteral("移动");
    for (const QString &source : sources) {
        const QString name = RemotePaths::lastElement(source);
        if (source == target || RemotePaths::isInside(target, source)) {
            return QStringLiteral("不能把“%1”%2到它自己里面，请选择别的文件夹").arg(name, verb);
        }
        if (!copy && RemotePaths::parent(source) == target)
            return QStringLiteral("“%1”已在这个文件夹中，请选择别的文件夹").arg(name);
    }
    return std::nullopt;
}

} // namespace TargetRule
