#pragma once

#include "net/alist_api.h"
#include "net/partial_file.h"
#include "net/segment_plan.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <memory>
#include <vector>

class CancelToken;
class HttpClient;
class QFile;
class QNetworkReply;
class ReplyWatch;

/// One download of a large file over several connections, as a storage that caps each
/// connection's speed needs: each connection fetches pieces of the one partial file in place,
/// and one that runs out of pieces takes the back half of the largest piece left. The partial
/// file has the file's full length; its identity file lists the spans written, so a pause, a cut
/// or a crash resumes every piece. Every ranged request names the version begun (If-Range): a
/// changed remote file is never mixed in. A redirect is followed once and its link used by all
/// connections, and followed again when the link expires (403 or 410 from it).
class SegmentedDownload final
{
    Q_DISABLE_COPY_MOVE(SegmentedDownload)

public:
    /// A piece is never made smaller than this by sharing.
    static constexpr qint64 kSmallestPiece = 1024 * 1024;
    /// What each connection holds before it writes.
    static constexpr qint64 kBuffer = 1024 * 1024;

    enum class Outcome {
        Done, ///< the partial file is whole
        Cancelled, ///< it stays, with the spans written
        NoRanges, ///< the server answered a range with the whole file (nothing kept)
        Changed, ///< the remote file is not the version begun (nothing kept)
    };

    struct Setup
    {
        QString finalPath;
        CancelToken *cancelToken = nullptr;
        ProgressFn onProgress;
        int connections = 1;
    };

    /// `expected`: the remote file now, with the spans already written (`done`) and the
    /// validators they were written under when resumed. `api` and `client` outlive the run.
    SegmentedDownload(AlistApi &api, HttpClient *client, Setup setup, PartialFile::Identity expected);

    /// Throws for a refusal, a local write failure or a transfer that broke for good (the spans
    /// written are kept for the next run).
    QCoro::Task<Outcome> run();

private:
    struct Reader;
    enum class Attempt { Finished, Broken };

    bool cancelled() const;
    QCoro::Task<> worker(QString hostKey);
    QCoro::Task<> fetchPiece(int piece, QFile &file);
    QCoro::Task<Attempt> fetchOnce(int piece, QFile &file);
    QNetworkRequest requestFor(const QUrl &url, const SegmentPlan::Piece &piece) const;
    void takeHeaders(Reader &reader, QNetworkReply *raw);
    void takeBody(Reader &reader, QNetworkReply *raw, ReplyWatch *watch);
    /// The first piece's answer is a true range: validators kept, and the other connections go.
    void confirm(QNetworkReply *raw, const QUrl &url);
    void spawn(int workers);
    bool flush(Reader &reader);
    void reportProgress();
    void writeIdentity();
    void stopAll(Outcome outcome);
    void fail(std::exception_ptr error);

    AlistApi &m_api;
    HttpClient *m_client;
    Setup m_setup;
    PartialFile::Identity m_identity;
    SegmentPlan m_plan;
    QString m_partPath;
    QUrl m_origin;
    /// Where the redirect led: all connections fetch from here; empty when not resolved.
    QUrl m_link;
    int m_linkGeneration = 0;
    int m_resolves = 0;
    /// Connections fetching pieces now.
    int m_running = 0;
    bool m_confirmed = false;
    bool m_stopping = false;
    Outcome m_outcome = Outcome::Done;
    std::exception_ptr m_failure;
    /// Why a piece's last connection broke, for when it breaks too often.
    std::exception_ptr m_lastBreak;
    std::vector<QCoro::Task<>> m_workers;
    QList<QPointer<QNetworkReply>> m_replies;
    QElapsedTimer m_sinceIdentity;
    QElapsedTimer m_sinceProgress;
    /// Bytes read into the connections' buffers and not written yet.
    qint64 m_buffered = 0;
    qint64 m_reported = 0;
};
