#include "net/segmented_download.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "net/cancel_token.h"
#include "net/connection_pool.h"
#include "net/download_wire.h"
#include "net/transfer_client.h"
#include "net/transport_words.h"
#include "net/wire_limits.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QFile>

using namespace DownloadWire;

namespace {

/// A connection that broke this many times in a row without a byte gives up for the download.
constexpr int kFruitlessTries = 3;
/// Expired links followed again from the server, at most, in one run.
constexpr int kMaxResolves = 8;
constexpr qint64 kIdentityEveryMs = 1000;
constexpr qint64 kProgressEveryMs = 100;

} // namespace

/// One request for one piece: what came of it so far.
struct SegmentedDownload::Reader
{
    int piece = -1;
    QFile *file = nullptr;
    qint64 from = 0; ///< the first byte asked for
    bool viaLink = false; ///< sent to the resolved link, not to the server
    QUrl url;
    QByteArray buffer;
    bool open = false; ///< the answer is the bytes asked for
    bool pieceDone = false; ///< the piece is written to its end (it may have been shortened)
    bool linkExpired = false;
    bool stalled = false;
    bool paceQueued = false;
    QByteArray refusalBody;
};

SegmentedDownload::SegmentedDownload(AlistApi &api, HttpClient *client, Setup setup, PartialFile::Identity expected)
    : m_api(api)
    , m_client(client)
    , m_setup(std::move(setup))
    , m_identity(std::move(expected))
    , m_plan(m_identity.size, m_identity.done.value_or(QList<ByteSpan>()), m_setup.connections, kSmallestPiece)
    , m_partPath(PartialFile::partPath(m_setup.finalPath))
    , m_origin(m_identity.address)
{
    m_identity.done = m_plan.done();
}

bool SegmentedDownload::cancelled() const
{
    return m_setup.cancelToken && m_setup.cancelToken->cancelled();
}

QCoro::Task<SegmentedDownload::Outcome> SegmentedDownload::run()
{
    {
        // The partial file has the file's length from the start: each piece is written in place.
        QFile part(m_partPath);
        if (!part.open(QIODevice::ReadWrite) || (part.size() != m_plan.size() && !part.resize(m_plan.size())))
            throw AlistApiException(
                QCoreApplication::translate("SegmentedDownload", "无法写入文件：%1").arg(part.errorString()));
    }
    if (m_identity.done->isEmpty())
        QFile::remove(PartialFile::identityPath(m_setup.finalPath)); // it described another file
    m_sinceIdentity.start();
    m_workers.reserve(size_t(std::clamp(m_setup.connections, 1, TransferPace::kMaxConnectionsPerFile)));
    const QString host = ConnectionPool::keyOf(m_origin);
    // The first connection is the task's own: it goes even when the host's count is full.
    m_workers.push_back(worker(m_api.pace.openConnection(host) ? host : QString()));
    for (size_t i = 0; i < m_workers.size(); ++i)
        co_await m_workers[i];

    if (cancelled() || (m_stopping && m_outcome == Outcome::Cancelled)) {
        writeIdentity();
        co_return Outcome::Cancelled;
    }
    if (m_stopping && (m_outcome == Outcome::NoRanges || m_outcome == Outcome::Changed)) {
        PartialFile::discard(m_setup.finalPath);
        co_return m_outcome;
    }
    writeIdentity();
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (!m_plan.complete()) {
        if (m_lastBreak)
            std::rethrow_exception(m_lastBreak);
        throw AlistApiException(QCoreApplication::translate("SegmentedDownload", "下载未完成"));
    }
    if (m_setup.onProgress)
        m_setup.onProgress(m_plan.size(), m_plan.size());
    co_return Outcome::Done;
}

QCoro::Task<> SegmentedDownload::worker(QString hostKey)
{
    QFile file(m_partPath);
    if (!file.open(QIODevice::ReadWrite)) {
        fail(std::make_exception_ptr(AlistApiException(
            QCoreApplication::translate("SegmentedDownload", "无法写入文件：%1").arg(file.errorString()))));
    }
    const RateLimit::Mover sharing(&m_api.pace.download);
    ++m_running;
    while (file.isOpen() && !m_stopping) {
        const std::optional<int> piece = m_plan.take();
        if (!piece)
            break;
        bool quit = false;
        try {
            co_await fetchPiece(*piece, file);
        } catch (const std::exception &error) {
            // One of several connections refused or cut for good (a server that allows fewer
            // connections): the others take over its piece. The last one's failure is the run's.
            quit = m_running > 1 && m_confirmed && !m_stopping;
            if (quit)
                CrashLog::write(QStringLiteral("DOWN"), QStringLiteral("分段连接结束：%1").arg(errorText(error)));
            else
                fail(std::current_exception());
        }
        m_plan.release(*piece);
        if (quit)
            break;
    }
    --m_running;
    if (!hostKey.isEmpty())
        m_api.pace.closeConnection(hostKey);
}

QCoro::Task<> SegmentedDownload::fetchPiece(int piece, QFile &file)
{
    int fruitless = 0;
    while (!m_stopping && m_plan.piece(piece).left() > 0) {
        const qint64 before = m_plan.piece(piece).pos;
        const Attempt attempt = co_await fetchOnce(piece, file);
        if (attempt == Attempt::Finished || m_stopping)
            co_return;
        // A connection cut after some bytes goes on where it stopped; one that gets nowhere
        // ends the download (the queue retries it later).
        if (m_plan.piece(piece).pos > before)
            fruitless = 0;
        else if (++fruitless >= kFruitlessTries && m_lastBreak)
            std::rethrow_exception(m_lastBreak);
    }
}

QNetworkRequest SegmentedDownload::requestFor(const QUrl &url, const SegmentPlan::Piece &piece) const
{
    // Every range names the version begun: a changed file answers whole (200), never with its
    // new bytes.
    const QByteArray range = "bytes=" + QByteArray::number(piece.pos) + '-' + QByteArray::number(piece.end - 1);
    return fileRequest(url, m_origin, m_api.davAuth(), range, m_identity.validator());
}

QCoro::Task<SegmentedDownload::Attempt> SegmentedDownload::fetchOnce(int piece, QFile &file)
{
    const int generation = m_linkGeneration;
    const bool viaLink = !m_link.isEmpty();
    QUrl url = viaLink ? m_link : m_origin;
    for (int hop = 0;; ++hop) {
        auto reader = std::make_shared<Reader>();
        reader->piece = piece;
        reader->file = &file;
        reader->from = m_plan.piece(piece).pos;
        reader->viaLink = viaLink;
        reader->url = url;
        ReplyLimits limits = m_api.transferLimits;
        limits.connect = m_client->connectTimeout();
        const ReplyPtr reply = m_client->start("GET", requestFor(url, m_plan.piece(piece)), QByteArray());
        QNetworkReply *raw = reply.get();
        raw->setReadBufferSize(kBuffer);
        auto *watch = new ReplyWatch(raw, limits);
        m_replies.append(raw);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [this, raw, reader] { takeHeaders(*reader, raw); });
        QObject::connect(raw, &QNetworkReply::readyRead, raw,
                         [this, raw, reader, watch] { takeBody(*reader, raw, watch); });
        co_await raw;
        // What the speed limit left in the reply is read at its pace.
        while (reader->open && !reader->pieceDone && !m_stopping && raw->bytesAvailable() > 0) {
            const std::chrono::milliseconds pause = m_api.pace.download.wait();
            co_await QCoro::sleepFor(pause);
            takeBody(*reader, raw, watch);
        }
        m_replies.removeAll(raw);
        if (cancelled())
            stopAll(Outcome::Cancelled);
        if (reader->open) {
            const bool written = flush(*reader);
            if (m_stopping || !written || reader->pieceDone || m_plan.piece(piece).left() <= 0)
                co_return Attempt::Finished;
            if (watch->expired() == ReplyWatch::Expired::Stall || reader->stalled)
                m_lastBreak = std::make_exception_ptr(AlistApiException(AlistApi::kStallMessage()));
            else if (raw->error() != QNetworkReply::NoError)
                m_lastBreak =
                    std::make_exception_ptr(TransportError(TransportWords::of(raw->error()), raw->errorString()));
            else
                m_lastBreak = std::make_exception_ptr(
                    AlistApiException(QCoreApplication::translate("SegmentedDownload", "服务器提前结束了数据")));
            co_return Attempt::Broken;
        }
        if (m_stopping)
            co_return Attempt::Finished;
        if (reader->linkExpired) {
            // The link the server gave out has expired: ask the server again (once for all).
            if (m_linkGeneration == generation) {
                if (++m_resolves > kMaxResolves)
                    throw transferRefusal(false, answerOf(raw, reader->refusalBody));
                CrashLog::write(QStringLiteral("DOWN"), QStringLiteral("下载链接已过期，重新获取：%1").arg(url.host()));
                m_link.clear();
                ++m_linkGeneration;
            }
            m_lastBreak = std::make_exception_ptr(transferRefusal(false, answerOf(raw, reader->refusalBody)));
            co_return Attempt::Broken;
        }
        if (isRedirect(statusOf(raw))) {
            url = nextHop(url, raw, hop);
            continue;
        }
        try {
            HttpClient::throwIfNoAnswer(raw, watch);
        } catch (const TransportError &) {
            if (reader->from == m_plan.piece(piece).pos && m_confirmed) {
                // A connection to a busy server may be refused while the others run.
                m_lastBreak = std::current_exception();
                co_return Attempt::Broken;
            }
            throw;
        }
        throw transferRefusal(false, answerOf(raw, reader->refusalBody));
    }
}

void SegmentedDownload::takeHeaders(Reader &reader, QNetworkReply *raw)
{
    if (reader.open || m_stopping)
        return;
    const int status = statusOf(raw);
    if (status == 200) {
        // The whole file for a range: a server that does not do ranges (when nothing named a
        // version), or, with If-Range, a file changed since its version was begun.
        const bool named = !m_identity.validator().isEmpty();
        stopAll(m_confirmed || named ? Outcome::Changed : Outcome::NoRanges);
        abortSoon(raw);
        return;
    }
    if (status == 416) {
        stopAll(Outcome::Changed); // the file is shorter now
        abortSoon(raw);
        return;
    }
    if ((status == 403 || status == 410) && reader.viaLink) {
        reader.linkExpired = true;
        return; // its body is kept for the reason
    }
    if (status != 206)
        return;
    const auto range = contentRange(raw);
    if (!range || range->total != m_plan.size() || range->first != reader.from || range->last < range->first) {
        // Another size is another file; other bytes than asked for is a server (or proxy) that
        // cannot be trusted with ranges: one connection then.
        const bool otherSize = range && range->total != m_plan.size();
        stopAll(otherSize || m_confirmed ? Outcome::Changed : Outcome::NoRanges);
        abortSoon(raw);
        return;
    }
    if (!m_confirmed)
        confirm(raw, reader.url);
    else if (!reader.viaLink && m_link.isEmpty() && !sameOrigin(reader.url, m_origin))
        m_link = reader.url; // followed again after the link expired
    reader.open = true;
    reader.buffer.reserve(kBuffer);
}

void SegmentedDownload::confirm(QNetworkReply *raw, const QUrl &url)
{
    m_confirmed = true;
    if (!sameOrigin(url, m_origin))
        m_link = url;
    if (m_identity.validator().isEmpty()) {
        // A fresh start: the version begun is named by this answer's validators from now on.
        const QString etag = QString::fromLatin1(raw->rawHeader("ETag"));
        if (etag.startsWith(u'"'))
            m_identity.etag = etag;
        m_identity.lastModified = QString::fromLatin1(raw->rawHeader("Last-Modified"));
    }
    writeIdentity();
    spawn(std::clamp(m_setup.connections, 1, TransferPace::kMaxConnectionsPerFile) - 1);
}

void SegmentedDownload::spawn(int workers)
{
    const QString host = ConnectionPool::keyOf(m_link.isEmpty() ? m_origin : m_link);
    for (int i = 0; i < workers && !m_stopping; ++i) {
        if (!m_api.pace.openConnection(host))
            break; // the host has enough connections from this session
        m_workers.push_back(worker(host));
    }
}

void SegmentedDownload::takeBody(Reader &reader, QNetworkReply *raw, ReplyWatch *watch)
{
    if (!reader.open) {
        if (reader.refusalBody.size() < WireLimits::kRefusalBody)
            reader.refusalBody += raw->read(WireLimits::kRefusalBody - reader.refusalBody.size());
        raw->skip(raw->bytesAvailable());
        return;
    }
    if (reader.pieceDone || m_stopping)
        return;
    const std::chrono::milliseconds stallLimit = m_api.transferLimits.stall;
    RateLimit &pace = m_api.pace.download;
    while (raw->bytesAvailable() > 0) {
        if (cancelled()) {
            stopAll(Outcome::Cancelled);
            return;
        }
        if (stallLimit.count() > 0 && watch->sinceLastChunk() > stallLimit) {
            reader.stalled = true;
            abortSoon(raw);
            return;
        }
        const SegmentPlan::Piece &piece = m_plan.piece(reader.piece);
        const qint64 room = piece.end - piece.pos - reader.buffer.size();
        if (room <= 0) {
            // The piece is whole (another connection took its back half): this answer ends here.
            reader.pieceDone = true;
            if (flush(reader) && raw->isRunning())
                abortSoon(raw);
            return;
        }
        const qint64 allowed = pace.take(qMin(raw->bytesAvailable(), room));
        if (allowed <= 0) {
            pace.comeBack(reader.paceQueued, raw, [this, raw, watch, r = &reader] { takeBody(*r, raw, watch); });
            return;
        }
        const qsizetype before = reader.buffer.size();
        reader.buffer.resize(before + allowed);
        const qint64 got = raw->read(reader.buffer.data() + before, allowed);
        reader.buffer.resize(before + qMax<qint64>(got, 0));
        m_buffered += qMax<qint64>(got, 0);
        watch->bodyProgress();
        reportProgress();
        if (reader.buffer.size() >= kBuffer && !flush(reader))
            return;
    }
}

bool SegmentedDownload::flush(Reader &reader)
{
    if (reader.buffer.isEmpty())
        return true;
    const SegmentPlan::Piece &piece = m_plan.piece(reader.piece);
    const qint64 length = qMin<qint64>(reader.buffer.size(), piece.left());
    if (length > 0) {
        if (!reader.file->seek(piece.pos) || reader.file->write(reader.buffer.constData(), length) != length) {
            m_buffered -= reader.buffer.size();
            reader.buffer.clear();
            fail(std::make_exception_ptr(AlistApiException(
                QCoreApplication::translate("SegmentedDownload", "写入文件失败：%1").arg(reader.file->errorString()))));
            return false;
        }
        m_plan.advance(reader.piece, length);
    }
    m_buffered -= reader.buffer.size();
    reader.buffer.resize(0);
    if (m_sinceIdentity.elapsed() >= kIdentityEveryMs)
        writeIdentity();
    return true;
}

void SegmentedDownload::reportProgress()
{
    // What arrived, written or still in a buffer: the connections write a piece at a time, so
    // what is written alone moves in steps that a speed taken over a short time misreads.
    if (!m_setup.onProgress || (m_sinceProgress.isValid() && m_sinceProgress.elapsed() < kProgressEveryMs))
        return;
    m_sinceProgress.start();
    m_reported = std::max(m_reported, m_plan.doneBytes() + m_buffered);
    m_setup.onProgress(m_reported, m_plan.size());
}

void SegmentedDownload::writeIdentity()
{
    // Only bytes handed to the file are listed: a crash loses at most what came after.
    m_identity.done = m_plan.done();
    m_identity.write(PartialFile::identityPath(m_setup.finalPath));
    m_sinceIdentity.restart();
}

void SegmentedDownload::stopAll(Outcome outcome)
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_outcome = outcome;
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_replies)) {
        if (reply && reply->isRunning())
            abortSoon(reply);
    }
}

void SegmentedDownload::fail(std::exception_ptr error)
{
    if (cancelled()) {
        stopAll(Outcome::Cancelled);
        return;
    }
    if (!m_failure && !m_stopping)
        m_failure = error;
    stopAll(Outcome::Done);
}
