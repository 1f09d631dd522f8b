#pragma once

#include "net/alist_api.h"
#include "net/file_put.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

class CancelToken;

/// One upload in pieces to a server that keeps them between requests (OpenList's
/// /api/fs/multipart/*): the server opens a session for the path and size, takes each piece
/// on its own, and puts the file together on "complete". A cut costs the piece that was on its
/// way; the next run asks for the session again and sends only what the server does not hold. A
/// full window (429) or a piece still arriving on another connection (409) is waited out; an
/// expired session (404) is begun anew. Like FileUpload, a refused token throws TokenRefused
/// and a taken name without `overwrite` NameTakenError.
class MultipartUpload final
{
    Q_DISABLE_COPY_MOVE(MultipartUpload)

public:
    struct Request
    {
        QString localPath;
        QString target; ///< the file's client path
        QString name;
        qint64 size = 0;
        qint64 chunk = 0; ///< the piece size asked for
        FilePut::Headers headers; ///< those of a whole upload: path, password, time, overwrite
        ProgressFn onProgress;
        CancelToken *cancelToken = nullptr;
        bool overwrite = false;
    };

    /// What the server holds of the file, as its session says.
    struct Session
    {
        QString id;
        qint64 chunk = 0;
        int chunks = 0;
        QList<bool> held;
        bool resumed = false;

        static Session fromJson(const QJsonObject &data);
        qint64 pieceSize(int index, qint64 fileSize) const;
        qint64 heldBytes(qint64 fileSize) const;
    };

    /// Waits after a full window, growing to this.
    static constexpr int kLongestWaitMs = 5000;
    /// Full windows waited out in one run before it fails (and the queue tries again).
    static constexpr int kMostWaits = 120;
    /// Sessions begun anew in one run after the server forgot one.
    static constexpr int kMostRestarts = 3;
    /// Times one piece is sent again in one run after the server took less than all of it.
    static constexpr int kMostShortPieces = 3;

    /// `api` must outlive the upload.
    MultipartUpload(AlistApi &api, Request request);

    /// True once the server holds the file; false when cancelled.
    QCoro::Task<bool> run();

private:
    enum class Outcome { Held, Busy, InFlight, Expired, Short };

    QCoro::Task<Session> begin();
    QCoro::Task<Outcome> sendPiece(int index, int *retryAfterMs);
    QCoro::Task<Outcome> complete();
    QCoro::Task<> refresh();
    bool cancelled() const;
    void report(qint64 pieceTaken) const;

    AlistApi &m_api;
    Request m_request;
    Session m_session;
};
