#include "net/file_download.h"

#include "build_config.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "net/cancel_token.h"
#include "net/download_wire.h"
#include "net/http_wire.h"
#include "net/segmented_download.h"
#include "net/transfer_client.h"
#include "net/transport_words.h"
#include "net/wire_limits.h"
#include "platform/move_file.h"
#include "utils/local_names.h"
#include "utils/local_paths.h"
#include "utils/remote_paths.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr qint64 kWriteChunk = AlistApi::kWriteChunk;
using namespace DownloadWire;

} // namespace

/// The body of one attempt: chunks go to a 1 MiB buffer and from there to the partial file.
struct FileDownload::Sink
{
    // What the attempt expects.
    std::shared_ptr<Identity> expected;
    qint64 offset = 0;
    QString idPath;
    CancelToken *cancelToken = nullptr;
    ProgressFn onProgress;
    std::chrono::milliseconds stallLimit{0};
    RateLimit *pace = nullptr;
    bool paceQueued = false;

    QFile part;
    QByteArray buffer;
    qint64 done = 0;
    qint64 total = 0;
    bool open = false;
    bool cancelled = false;
    bool stalled = false;
    /// The reply is a range that does not continue the partial file.
    bool rangeRefused = false;
    /// The reply is not of the size listed: the file changed since.
    bool listingStale = false;
    QString failure;
    /// The first bytes of an answer that is not the file (a refusal's JSON or error page).
    QByteArray refusalBody;
    /// Writes what the partial file is a prefix of. Done before its first bytes are kept, so a
    /// download that arrives in one piece never writes it; a partial file without it is not
    /// resumed.
    std::function<bool()> describePart;

    bool settled() const { return open || !failure.isEmpty() || rangeRefused || listingStale; }

    /// `last`: the body is whole and the file goes into place next.
    bool flushBuffer(bool last = false)
    {
        if (buffer.isEmpty())
            return true;
        if (describePart && !last) {
            if (!describePart()) {
                failure = QCoreApplication::translate("FileDownload", "无法写入文件：%1").arg(part.fileName());
                return false;
            }
            describePart = nullptr;
        }
        if (part.write(buffer) != buffer.size()) {
            failure = QCoreApplication::translate("FileDownload", "写入文件失败：%1").arg(part.errorString());
            return false;
        }
        buffer.resize(0); // keeps the allocation for the next piece
        return true;
    }

    // A 206 is taken only for the bytes right after the partial file, of a file of the size
    // listed.
    bool rangeContinues(QNetworkReply *raw) const
    {
        const auto range = contentRange(raw);
        const qint64 total = expected->size >= 0 ? expected->size : (range ? range->total : -1);
        return offset > 0 && range && range->first == offset && range->total == total && range->last == total - 1;
    }

    // A new prefix begins: what it is a prefix of is written with its first bytes, validators
    // included.
    void beginPrefix(QNetworkReply *raw)
    {
        Identity identity = *expected;
        const QString etag = QString::fromLatin1(raw->rawHeader("ETag"));
        if (etag.startsWith(u'"'))
            identity.etag = etag;
        identity.lastModified = QString::fromLatin1(raw->rawHeader("Last-Modified"));
        if (offset > 0)
            QFile::remove(idPath); // it describes the prefix being replaced
        describePart = [identity, path = idPath] {
            return identity.write(path);
        };
    }

    void takeHeaders(QNetworkReply *raw)
    {
        if (settled())
            return;
        const int status = statusOf(raw);
        if (status != 200 && status != 206)
            return;
        const bool append = status == 206;
        const QVariant stated = raw->header(QNetworkRequest::ContentLengthHeader);
        if (expected->fromListing && stated.isValid() && stated.toLongLong() != expected->size) {
            // The file changed since it was listed: look at it now and start over.
            listingStale = true;
            abortSoon(raw);
            return;
        }
        if (append && !rangeContinues(raw)) {
            rangeRefused = true;
            abortSoon(raw);
            return;
        }
        const auto mode =
            append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
        if (!part.open(mode)) {
            failure = QCoreApplication::translate("FileDownload", "无法写入文件：%1").arg(part.errorString());
            abortSoon(raw);
            return;
        }
        if (!append)
            beginPrefix(raw);
        open = true;
        done = append ? offset : 0;
        const qint64 length = stated.toLongLong();
        // A small file's body in one piece: no large buffer to map and give back.
        buffer.reserve(length > 0 && length < kWriteChunk ? length : 2 * kWriteChunk);
        total = length > 0 ? done + length : (expected->size > 0 ? expected->size : 0);
    }

    // Not the file: its first bytes say why, the rest goes unread.
    void keepRefusal(QNetworkReply *raw)
    {
        const qsizetype kept = WireLimits::kRefusalBody;
        if (refusalBody.size() < kept)
            refusalBody += raw->read(kept - refusalBody.size());
        raw->skip(raw->bytesAvailable());
    }

    void takeBody(QNetworkReply *raw, ReplyWatch *watch)
    {
        if (!open) {
            keepRefusal(raw);
            return;
        }
        if (cancelled || stalled || !failure.isEmpty())
            return;
        while (raw->bytesAvailable() > 0) {
            if (cancelToken && cancelToken->cancelled()) {
                cancelled = true;
                abortSoon(raw);
                return;
            }
            if (stallLimit.count() > 0 && watch->sinceLastChunk() > stallLimit) {
                stalled = true;
                abortSoon(raw);
                return;
            }
            // Straight into the write buffer: no copy of the chunk on the way.
            const qint64 available = pace->take(raw->bytesAvailable());
            if (available <= 0) {
                // The speed limit: what waits stays in the reply, which stops reading the
                // connection when full, so the server slows down too.
                pace->comeBack(paceQueued, raw, [this, raw, watch] { takeBody(raw, watch); });
                return;
            }
            const qsizetype before = buffer.size();
            buffer.resize(before + available);
            const qint64 got = raw->read(buffer.data() + before, available);
            buffer.resize(before + qMax<qint64>(got, 0));
            watch->bodyProgress();
            done += qMax<qint64>(got, 0);
            if (buffer.size() >= kWriteChunk) {
                if (!flushBuffer()) {
                    abortSoon(raw);
                    return;
                }
                if (onProgress)
                    onProgress(done, total);
            }
        }
    }
};

FileDownload::FileDownload(AlistApi &api, Request request)
    : m_api(api)
    , m_request(std::move(request))
    , m_finalPath(LocalPaths::join(m_request.localDir, m_request.name))
{ }

bool FileDownload::cancelled() const
{
    return m_request.cancelToken && m_request.cancelToken->cancelled();
}

QCoro::Task<bool> FileDownload::run()
{
    if (!RemotePaths::isOneElement(m_request.name))
        throw AlistApiException(QCoreApplication::translate("FileDownload", "文件名无效：%1").arg(m_request.name));
    if (cancelled())
        co_return false;
    // One look when the folder is there, as it is for every file after a folder's first.
    const QString &localDir = m_request.localDir;
    if (!QFileInfo(localDir).isDir() && !QDir().mkpath(localDir))
        throw AlistApiException(QCoreApplication::translate("FileDownload", "无法创建文件夹：%1").arg(localDir));

    // A partial file is resumed only after a look at the remote file now; a fresh download may
    // start from the listing, since its reply is checked against it.
    const std::shared_ptr<Identity> expected = co_await lookUp(!QFileInfo::exists(PartialFile::partPath(m_finalPath)));
    if (cancelled())
        co_return false;
    TransferClient client(m_request.cancelToken, m_api.transferLimits.connect);
    client->setCertificatePin(m_api.config().certificateSha256);
    const RateLimit::Mover sharing(&m_api.pace.download);
    bool done = false;
    std::exception_ptr failure;
    try {
        const std::optional<bool> segmented = co_await inSegments(expected, client.get());
        done = segmented ? *segmented : co_await once(expected, client.get(), true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failure before the first byte was kept leaves no empty partial file behind.
        const QFileInfo part(PartialFile::partPath(m_finalPath));
        if (part.exists() && part.size() == 0)
            PartialFile::discard(m_finalPath);
        std::rethrow_exception(failure);
    }
    if (!done)
        co_return false;
    putInPlace();
    co_return true;
}

QCoro::Task<std::optional<bool>> FileDownload::inSegments(std::shared_ptr<Identity> expected, HttpClient *client)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<Identity> start = segmentedStart(*expected);
        if (!start)
            co_return std::nullopt;
        SegmentedDownload download(m_api, client,
                                   SegmentedDownload::Setup{m_finalPath, m_request.cancelToken, m_request.onProgress,
                                                            m_api.pace.connectionsPerFile},
                                   std::move(*start));
        switch (co_await download.run()) {
        case SegmentedDownload::Outcome::Done:
            co_return true;
        case SegmentedDownload::Outcome::Cancelled:
            co_return false;
        case SegmentedDownload::Outcome::NoRanges:
            // Over one connection from the start (the partial file is gone).
            CrashLog::write(QStringLiteral("DOWN"), QStringLiteral("服务器不支持分段下载：%1").arg(m_finalPath));
            co_return std::nullopt;
        case SegmentedDownload::Outcome::Changed:
            // Another version than the one begun: look again and start over, once.
            if (cancelled())
                co_return false;
            expected = co_await lookUp(false);
            if (cancelled())
                co_return false;
            break;
        }
    }
    throw AlistApiException(QCoreApplication::translate("FileDownload", "文件在下载过程中被修改，请稍后重试"));
}

std::optional<PartialFile::Identity> FileDownload::segmentedStart(const Identity &expected) const
{
    if (expected.size < TransferPace::kSegmentedFrom)
        return std::nullopt;
    const QString partPath = PartialFile::partPath(m_finalPath);
    const qint64 partSize = QFileInfo(partPath).size();
    std::optional<Identity> stored;
    if (!expected.fromListing && QFileInfo::exists(partPath))
        stored = Identity::read(PartialFile::identityPath(m_finalPath));
    if (stored && !stored->sameVersion(expected))
        stored.reset();
    // Begun in segments, it goes on in segments, whatever the setting says now.
    const bool begunInSegments = stored && stored->done && partSize == expected.size;
    if (m_api.pace.connectionsPerFile <= 1 && !begunInSegments)
        return std::nullopt;
    Identity start = expected;
    if (stored && (begunInSegments || (!stored->done && partSize <= expected.size))) {
        // A prefix written over one connection is the first span.
        start.done = stored->done ? *stored->done : QList<ByteSpan>{{0, partSize}};
        start.etag = stored->etag;
        start.lastModified = stored->lastModified;
    } else {
        PartialFile::discard(m_finalPath);
        start.done = QList<ByteSpan>();
    }
    return start;
}

QCoro::Task<std::shared_ptr<PartialFile::Identity>> FileDownload::lookUp(bool mayUseListing)
{
    // The version listed now; a partial file of any other version is not resumed.
    auto identity = std::make_shared<Identity>();
    identity->address = m_api.davUrl(m_request.remotePath);
    identity->source = identity->address + u'\n' + m_api.config().username;
    std::optional<FileItem> remote;
    const std::optional<FileItem> &listed = m_request.listed;
    if (mayUseListing && listed && !listed->isDir()) {
        remote = listed;
        identity->fromListing = true;
    } else {
        remote = co_await m_api.stat(m_request.remotePath);
    }
    identity->describe(remote, m_request.remotePath);
    co_return identity;
}

FileDownload::Resume FileDownload::resumePoint(const Identity &expected) const
{
    // A run that started from the listing found no partial file a moment ago.
    const QString partPath = PartialFile::partPath(m_finalPath);
    if (expected.fromListing || !QFileInfo::exists(partPath))
        return {};
    const std::optional<Identity> stored = Identity::read(PartialFile::identityPath(m_finalPath));
    if (stored && !stored->done && stored->sameVersion(expected))
        return Resume{QFileInfo(partPath).size(), stored->validator()};
    PartialFile::discard(m_finalPath); // a prefix of something else
    return {};
}

QNetworkRequest FileDownload::requestFor(const QUrl &url, const QUrl &origin, const Resume &resume) const
{
    const QByteArray range = resume.offset > 0 ? "bytes=" + QByteArray::number(resume.offset) + '-' : QByteArray();
    return fileRequest(url, origin, m_api.davAuth(), range, resume.validator);
}

QCoro::Task<FileDownload::Fetched> FileDownload::fetch(QUrl origin, Resume resume, std::shared_ptr<Sink> sink,
                                                       HttpClient *client)
{
    QUrl url = origin;
    for (int hop = 0;; ++hop) {
        ReplyLimits limits = m_api.transferLimits;
        limits.connect = client->connectTimeout();
        Fetched fetched{client->start("GET", requestFor(url, origin, resume), QByteArray())};
        QNetworkReply *raw = fetched.reply.get();
        raw->setReadBufferSize(kWriteChunk);
        ReplyWatch *watch = fetched.watch = new ReplyWatch(raw, limits);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, sink] { sink->takeHeaders(raw); });
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, sink, watch] { sink->takeBody(raw, watch); });
        co_await raw;
        // What the speed limit left in the reply is read at its pace.
        while (sink->open && !sink->cancelled && !sink->stalled && sink->failure.isEmpty()
               && raw->bytesAvailable() > 0) {
            const std::chrono::milliseconds pause = sink->pace->wait();
            co_await QCoro::sleepFor(pause);
            sink->takeBody(raw, watch);
        }

        const int status = statusOf(raw);
        const bool redirect = isRedirect(status);
        if (!redirect || sink->open)
            co_return fetched;
        url = nextHop(url, raw, hop);
    }
}

QCoro::Task<bool> FileDownload::once(std::shared_ptr<Identity> expected, HttpClient *client, bool mayRestart)
{
    const Resume resume = resumePoint(*expected);
    auto sink = std::make_shared<Sink>();
    sink->expected = expected;
    sink->offset = resume.offset;
    sink->idPath = PartialFile::identityPath(m_finalPath);
    sink->cancelToken = m_request.cancelToken;
    sink->onProgress = m_request.onProgress;
    sink->stallLimit = m_api.transferLimits.stall;
    sink->pace = &m_api.pace.download;
    sink->part.setFileName(PartialFile::partPath(m_finalPath));

    const Fetched fetched = co_await fetch(QUrl(expected->address), resume, sink, client);
    QNetworkReply *raw = fetched.reply.get();

    if (sink->listingStale) {
        if (!mayRestart || cancelled())
            co_return false;
        const std::shared_ptr<Identity> current = co_await lookUp(false);
        co_return co_await once(current, client, false);
    }
    if (sink->rangeRefused) {
        // Whatever the reply held, it does not continue this partial file: start over once.
        PartialFile::discard(m_finalPath);
        if (mayRestart && !cancelled())
            co_return co_await once(expected, client, false);
        throw AlistApiException(QCoreApplication::translate("FileDownload", "服务器返回的数据范围不符"));
    }
    if (const std::optional<bool> early = endedEarly(raw, fetched.watch, *sink))
        co_return *early;

    if (statusOf(raw) == 416) {
        const qint64 offset = resume.offset;
        const auto stated = unsatisfiedSize(raw);
        const bool whole =
            offset > 0 && (!stated || *stated == offset) && (expected->size < 0 || expected->size == offset);
        if (!whole && mayRestart && offset > 0) {
            // The remote file changed since the partial file was begun: start over.
            PartialFile::discard(m_finalPath);
            co_return co_await once(expected, client, false);
        }
        if (!whole)
            throw transferRefusal(false, answerOf(raw, sink->refusalBody));
        if (m_request.onProgress)
            m_request.onProgress(offset, offset);
        co_return true;
    }
    if (!sink->open)
        throw transferRefusal(false, answerOf(raw, sink->refusalBody)); // not the file: a refusal
    co_return finishBody(*sink, expected->size);
}

std::optional<bool> FileDownload::endedEarly(QNetworkReply *raw, ReplyWatch *watch, Sink &sink) const
{
    if (watch->expired() == ReplyWatch::Expired::Stall || sink.stalled) {
        sink.part.close();
        throw AlistApiException(AlistApi::kStallMessage());
    }
    if (!sink.failure.isEmpty()) {
        sink.part.close();
        throw AlistApiException(sink.failure);
    }
    if (sink.cancelled || cancelled()) {
        if (sink.open) {
            sink.flushBuffer();
            sink.part.close();
        }
        return false;
    }
    if (sink.open && raw->error() != QNetworkReply::NoError) {
        // The partial file keeps a clean prefix: what is buffered is dropped.
        sink.part.close();
        throw TransportError(TransportWords::of(raw->error()), raw->errorString());
    }
    HttpClient::throwIfNoAnswer(raw, watch);
    return std::nullopt;
}

bool FileDownload::finishBody(Sink &sink, qint64 expectedSize) const
{
    if (!sink.flushBuffer(true)) {
        sink.part.close();
        throw AlistApiException(sink.failure);
    }
    // Where writing ended is the file's length: it was opened at its end or emptied.
    const qint64 length = sink.part.pos();
    sink.part.close();
    if (sink.part.error() != QFileDevice::NoError) {
        PartialFile::discard(m_finalPath);
        throw AlistApiException(
            QCoreApplication::translate("FileDownload", "写入文件失败：%1").arg(sink.part.errorString()));
    }
    const qint64 mustBe = expectedSize >= 0 ? expectedSize : sink.total;
    if ((mustBe > 0 || expectedSize == 0) && length != mustBe) {
        // Not the file listed (an error page, a short body): never put it in place.
        PartialFile::discard(m_finalPath);
        //: %1 is the bytes received, %2 the file's size in bytes
        throw AlistApiException(QCoreApplication::translate("FileDownload", "下载的数据与文件大小不符（%1 / %2 字节）")
                                    .arg(length)
                                    .arg(mustBe));
    }
    if (m_request.onProgress)
        m_request.onProgress(length, length);
    return true;
}

void FileDownload::putInPlace()
{
    // The partial file is whole: it takes its name, or, when something took that name while
    // the download ran, the next free "name (n).ext". Never over a file it did not make, unless
    // the user chose to replace the file of that name.
    const QString partPath = PartialFile::partPath(m_finalPath);
    const QString &dir = m_request.localDir;
    const QString &name = m_request.name;
    QString saved;
    if (m_request.replace && LocalMove::replacing(partPath, m_finalPath) == LocalMove::Outcome::Moved) {
        saved = name;
    }
    for (int n = 0; saved.isEmpty() && n < 10000; ++n) {
        const QString candidate = n == 0 ? name : LocalNames::numbered(name, n, kWindowsBuild);
        const LocalMove::Outcome outcome = LocalMove::withoutReplacing(partPath, LocalPaths::join(dir, candidate));
        if (outcome == LocalMove::Outcome::Moved)
            saved = candidate;
        else if (outcome == LocalMove::Outcome::Failed)
            break;
    }
    if (saved.isEmpty())
        throw AlistApiException(QCoreApplication::translate("FileDownload", "无法保存文件：%1").arg(m_finalPath));
    QFile::remove(PartialFile::identityPath(m_finalPath));
    if (saved != name) {
        CrashLog::write(QStringLiteral("DOWN"), QStringLiteral("“%1”已被占用，另存为 %2").arg(m_finalPath, saved));
        if (m_request.onSavedAs)
            m_request.onSavedAs(saved);
    }
}
