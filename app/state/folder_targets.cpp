// The server's folders as targets of a move or copy, and the selection as paths.

#include "state/app_state.h"

#include "models/errors.h"
#include "utils/remote_paths.h"

#include <QPointer>

QCoro::Task<QStringList> AppState::subfolders(QString path)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        throw AlistApiException(tr("未登录，请重新登录"));
    const FileListResult listing = co_await api->list(path);
    QStringList names;
    for (const FileItem &item : listing.itemsByName()) {
        if (item.isDir() && !RemotePaths::isHousekeeping(item.name()))
            names.append(item.name());
    }
    co_return names;
}

QCoro::Task<> AppState::makeFolderIn(QString parent, QString name)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        throw AlistApiException(tr("未登录，请重新登录"));
    const QPointer<AppState> self(this);
    co_await api->mkdir(parent, name);
    // The folder shown gains a row when it is the one the new folder went into.
    if (self && m_api == api && parent == m_currentPath)
        co_await refresh();
}

QList<FileItem> AppState::selectedShown() const
{
    QList<FileItem> items;
    for (const FileItem &item : displayItems()) {
        if (isSelected(item.name()))
            items.append(item);
    }
    return items;
}

QStringList AppState::selectedPaths() const
{
    QStringList paths;
    for (const QString &name : m_selected.names()) {
        paths.append(name.startsWith(u'/') ? name : RemotePaths::child(m_currentPath, name));
    }
    return paths;
}
