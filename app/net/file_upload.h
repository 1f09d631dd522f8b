#pragma once

#include "net/alist_api.h"
#include "net/file_put.h"

#include <QCoroTask>

class CancelToken;

/// One upload of one file: a streaming PUT to the server's /api/fs/put straight from the file,
/// with the session's token, the folder's password and the file's time. A refused token throws
/// TokenRefused for AlistApi to renew and send again; a name the folder holds, without
/// `overwrite`, throws NameTakenError.
class FileUpload final
{
    Q_DISABLE_COPY_MOVE(FileUpload)

public:
    struct Request
    {
        QString localPath;
        QString remoteDir;
        QString name;
        ProgressFn onProgress;
        CancelToken *cancelToken = nullptr;
        bool overwrite = false;
    };

    /// `api` must outlive the upload.
    FileUpload(AlistApi &api, Request request);

    /// True once the server holds the file; false when the queue closed before it began.
    QCoro::Task<bool> run();

    /// The PUT written straight to a kept connection (FilePut): Qt's manager, which hands a body
    /// to its network thread piece by piece, held a queue of small uploads to a few dozen a
    /// second. `file` becomes the request's. The answer, whatever its status; throws when none came.
    static QCoro::Task<HttpResult> putBody(HttpClient *client, QUrl url, FilePut::Headers headers, QIODevice *file,
                                           qint64 total, ReplyLimits limits, RateLimit *pace);

private:
    FilePut::Headers headers(const QString &target) const;
    /// The server's answer judged: true for a success, else the refusal thrown.
    bool judge(const HttpResult &answer, const QString &target) const;

    AlistApi &m_api;
    Request m_request;
};
