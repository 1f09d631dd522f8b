#pragma once

#include "models/file_item.h"
#include "net/alist_api.h"
#include "net/partial_file.h"
#include "net/reply_watch.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CancelToken;
class HttpClient;

/// One download of one file over the server's WebDAV: into a partial file beside its place,
/// resumed only for the same version of the remote file, redirects followed without the
/// credentials, and put in place once whole (AlistApi::downloadFile says what it promises).
class FileDownload final
{
    Q_DISABLE_COPY_MOVE(FileDownload)

public:
    struct Request
    {
        QString remotePath;
        QString localDir;
        QString name;
        ProgressFn onProgress;
        CancelToken *cancelToken = nullptr;
        std::optional<FileItem> listed;
        std::function<void(const QString &)> onSavedAs;
        bool replace = false;
    };

    /// `api` must outlive the download.
    FileDownload(AlistApi &api, Request request);

    /// True once the file is in place; false for a cancellation (the partial file stays);
    /// throws for a refusal or a broken transfer.
    QCoro::Task<bool> run();

private:
    using Identity = PartialFile::Identity;
    /// Where the partial file on disk lets this run begin, and the validator of its version.
    struct Resume
    {
        qint64 offset = 0;
        QString validator;
    };
    struct Sink;
    /// The reply a request ended with, after its redirects.
    struct Fetched
    {
        ReplyPtr reply;
        ReplyWatch *watch = nullptr;
    };

    bool cancelled() const;
    /// The identity of the remote file now: from the listing when nothing is resumed, else
    /// looked up.
    QCoro::Task<std::shared_ptr<Identity>> lookUp(bool mayUseListing);
    /// A large file over several connections: true once whole, false for a cancellation, none
    /// when it goes over one connection (a small file, one connection chosen, a server that
    /// does not answer ranges).
    QCoro::Task<std::optional<bool>> inSegments(std::shared_ptr<Identity> expected, HttpClient *client);
    /// Where a download in segments begins: `expected` with the spans and validators of a
    /// partial file of the same version; none when the file goes over one connection.
    std::optional<Identity> segmentedStart(const Identity &expected) const;
    /// The partial file's length when it is a prefix of `expected`; anything else is removed.
    Resume resumePoint(const Identity &expected) const;
    QNetworkRequest requestFor(const QUrl &url, const QUrl &origin, const Resume &resume) const;
    /// Sends the GET, following redirects; the reply it ends with (the file, or not).
    QCoro::Task<Fetched> fetch(QUrl origin, Resume resume, std::shared_ptr<Sink> sink, HttpClient *client);
    /// One attempt; `mayRestart`: a changed remote file or a refused range may start over once.
    QCoro::Task<bool> once(std::shared_ptr<Identity> expected, HttpClient *client, bool mayRestart);
    /// A reply that ended before the file was whole: false for a cancellation; throws for a
    /// stall, a write failure or a broken connection; none when the reply came to its end.
    std::optional<bool> endedEarly(QNetworkReply *raw, ReplyWatch *watch, Sink &sink) const;
    /// The whole body is in: the partial file is checked against the size it must have.
    bool finishBody(Sink &sink, qint64 expectedSize) const;
    /// Moves the whole partial file to its name, or the next free one.
    void putInPlace();

    AlistApi &m_api;
    Request m_request;
    QString m_finalPath;
};
