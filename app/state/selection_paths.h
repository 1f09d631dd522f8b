#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>

// Selected names as paths: a listing's entries are plain names in the current folder, search
// results carry their full path as the name.
namespace SelectionPaths {

/// Names that share a parent folder, for one server call.
struct FolderGroup
{
    QString folder;
    QStringList names;
};

/// The folder and plain name of a selected name: search results carry their full path as the
/// name, listing entries are plain names in `current`.
inline QPair<QString, QString> splitSelected(const QString &current, const QString &name)
{
    if (!name.startsWith(u'/'))
        return {current, name};
    const qsizetype slash = name.lastIndexOf(u'/');
    return {slash == 0 ? QStringLiteral("/") : name.left(slash), name.mid(slash + 1)};
}

/// The names grouped by their parent folder, groups and names in selection order.
inline QList<FolderGroup> byFolder(const QString &current, const QStringList &names)
{
    QList<FolderGroup> groups;
    for (const QString &name : names) {
        const auto [folder, plain] = splitSelected(current, name);
        const auto sameFolder = [&folder](const FolderGroup &g) {
            return g.folder == folder;
        };
        const auto group = std::find_if(groups.begin(), groups.end(), sameFolder);
        if (group != groups.end())
            group->names << plain;
        else
            groups.append(FolderGroup{folder, {plain}});
    }
    return groups;
}

} // namespace SelectionPaths
