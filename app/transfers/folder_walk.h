#pragma once

#include "net/alist_api.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

/// One file of a remote folder tree to download.
struct PendingDownload
{
    QString remotePath;
    QString localDir; ///< created by the walk already
    QString name;
    qint64 size = 0;
    QString modified; ///< as listed
};

/// A folder of a download walk that could not be listed; its files are missing from the plan.
struct FailedFolder
{
    QString remotePath;
    QString localParent; ///< where its own folder goes
    QString error;
};

/// The limits of a download walk: a server folder with links back to itself has no end.
struct DownloadWalkLimits
{
    int depth = 32;
    int entries = 200'000;
};

/// What a download walk found, and what it left out.
struct DownloadPlan
{
    QList<PendingDownload> files;
    QList<FailedFolder> failed; ///< subfolders that could not be listed
    std::optional<QString> rootError; ///< the folder itself could not be listed
    QStringList unsafeNames; ///< remote names no local name can be made from
    qint64 leftOut = 0; ///< entries past the depth or entry limit

    /// "" when nothing was left out; else the text for the folder's task.
    QString leftOutText() const;
};

/// One file of a local folder tree to upload.
struct PendingUpload
{
    QString localPath;
    QString name;
    QString remoteDir; ///< ensured by the walk already
    qint64 size = 0;
    bool replace = false; ///< put over a file of that name (the user chose so)
    std::optional<FileItem> existing; ///< what the remote folder holds under `name` already
};

/// A folder upload before anything is made on the server.
struct UploadPlan
{
    QList<PendingUpload> files;
    QStringList remoteFolders; ///< to make, outermost first (the folder itself too)
    QHash<QString, QSet<QString>> taken; ///< remote folder → the names it holds (merges only)
};

/// Plans folder transfers: walks a tree once, recreates its folders on the receiving side (empty
/// ones too) and returns one entry per file.
class FolderWalk final
{
public:
    FolderWalk() = delete;

    /// Breadth-first by folder. Local names come from LocalNames::sanitize (`windows` picks the
    /// rules); folders that cannot be listed and everything left out are reported in the plan.
    static QCoro::Task<DownloadPlan> planDownload(QString remoteFolder, QString localParent,
                                                  std::shared_ptr<AlistApi> api, DownloadWalkLimits limits,
                                                  bool windows);
    /// Fails with the error of a subfolder that cannot be read; a missing folder plans nothing.
    static QCoro::Task<QList<PendingUpload>> planUpload(QString localFolder, QString remoteParent,
                                                        std::shared_ptr<AlistApi> api);
    /// The same walk without making anything: when the folder exists on the server already (it
    /// is merged), each of its folders that receives files is listed once, and every file whose
    /// name is taken there carries what holds it.
    static QCoro::Task<UploadPlan> readUpload(QString localFolder, QString remoteParent, std::shared_ptr<AlistApi> api);
    /// Makes the plan's folders on the server.
    static QCoro::Task<> makeFolders(std::shared_ptr<AlistApi> api, QStringList remoteFolders);
};
