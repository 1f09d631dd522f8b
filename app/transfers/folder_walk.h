#pragma once

#include "net/alist_api.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

/// One file of a remote folder tree to download.
struct PendingDownload
{
    QString remotePath;
    QString localDir; ///< created by the walk already
    QString name;
    qint64 size = 0;
};

/// One file of a local folder tree to upload.
struct PendingUpload
{
    QString localPath;
    QString name;
    QString remoteDir; ///< ensured by the walk already
    qint64 size = 0;
};

/// Plans folder transfers: walks a tree once, recreates its folders on the receiving side (empty
/// ones too) and returns one entry per file.
class FolderWalk final
{
public:
    FolderWalk() = delete;

    /// Breadth-first by folder; a folder that cannot be listed is left out quietly.
    static QCoro::Task<QList<PendingDownload>> planDownload(QString remoteFolder, QString localParent,
                                                            std::shared_ptr<AlistApi> api);
    /// Fails with the error of a subfolder that cannot be read; a missing folder plans nothing.
    static QCoro::Task<QList<PendingUpload>> planUpload(QString localFolder, QString remoteParent,
                                                        std::shared_ptr<AlistApi> api);
};
