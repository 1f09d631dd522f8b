/*
 * Checks whether a move or copy into a folder is allowed. The result of the check is either a
 * reason to refuse or nothing when the operation may go ahead.
 */
#include "utils/target_rule.h"

#include "utils/remote_paths.h"

#include <QCoreApplication>

#include <algorithm>

namespace TargetRule {

std::optional<QString> refusal(const QStringList &sources, const QString &target, bool copy)
{
    // Sources are checked in order, and the first problem found is the one reported.
    for (const QString &source : sources) {
        const QString name = RemotePaths::lastElement(source);
        // Example: source "/a" and target "/a/b". Here isInside("/a/b", "/a") holds, so the
        // operation is refused.
        if (source == target || RemotePaths::isInside(target, source)) {
            return copy ? QCoreApplication::translate("TargetRule", "不能把“%1”复制到它自己里面，请选择别的文件夹")
                              .arg(name)
                        : QCoreApplication::translate("TargetRule", "不能把“%1”移动到它自己里面，请选择别的文件夹")
                              .arg(name);
        }
        // Example: moving "/a/x" into "/a" is refused because parent gives "/a". Copying it there
        // is allowed.
        if (!copy && RemotePaths::parent(source) == target)
            return QCoreApplication::translate("TargetRule", "“%1”已在这个文件夹中，请选择别的文件夹").arg(name);
    }
    return std::nullopt;
}

DropVerdict dropOnto(const QStringList &sources, const QString &target, bool copy)
{
    if (sources.isEmpty() || sources.contains(target))
        return {};
    const bool home = std::all_of(sources.cbegin(), sources.cend(),
                                  [&target](const QString &source) { return RemotePaths::parent(source) == target; });
    // This is tested before refusal(), so a move dropped back into its own folder does nothing
    // instead of showing a refusal.
    if (home)
        return {};
    if (std::optional<QString> reason = refusal(sources, target, copy))
        return {DropVerdict::Kind::Refused, *reason};
    return {DropVerdict::Kind::Go};
}

} // namespace TargetRule
