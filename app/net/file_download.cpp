#include "net/file_download.h"

#include "build_config.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "net/cancel_token.h"
#include "net/direct_reply.h"
#include "net/http_wire.h"
#include "net/transfer_client.h"
#include "net/transport_words.h"
#include "net/wire_limits.h"
#include "platform/move_file.h"
#include "utils/local_names.h"
#include "utils/local_paths.h"
#include "utils/remote_paths.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr qint64 kWriteChunk = AlistApi::kWriteChunk;

/// What a download's reply said when it was not the file.
HttpResult answerOf(QNetworkReply *reply, const QByteArray &body)
{
    return HttpResult{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), body,
                      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                      reply->rawHeader("Retry-After")};
}

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && httpPort(a) == httpPort(b);
}

// The stated size N of a "Content-Range: bytes */N" header, if the reply has one.
std::optional<qint64> unsatisfiedSize(QNetworkReply *reply)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+\\*/(\\d+)\\s*$"));
    const auto match = pattern.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

// "bytes <first>-<last>/<total>" of a 206.
struct ContentRange
{
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};

std::optional<ContentRange> contentRange(QNetworkReply *reply)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+)\\s*$"));
    const auto match = pattern.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
    if (!match.hasMatch())
        return std::nullopt;
    return ContentRange{match.captured(1).toLongLong(), match.captured(2).toLongLong(), match.captured(3).toLongLong()};
}

void abortSoon(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// The address a redirect names; throws for a loop, a missing or a non-web address.
QUrl nextHop(const QUrl &url, QNetworkReply *raw, int hop)
{
    const int status = statusOf(raw);
    const QByteArray reason = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    if (hop >= WireLimits::kMaxRedirects) {
        RefusalFacts facts = TransferRefusal::facts(false, status, reason, {});
        facts.redirectLoop = true;
        throw RefusedTransfer(TransferRefusal::judge(facts));
    }
    const QUrl target = url.resolved(QUrl(QString::fromUtf8(raw->rawHeader("Location"))));
    if (!target.isValid() || target.isEmpty())
        throw transferRefusal(false, HttpResult{status, {}, reason, {}});
    // Never to a file, a data address or another scheme a server could name.
    if (target.scheme() != u"http" && target.scheme() != u"https")
        throw AlistApiException(QStringLiteral("服务器跳转到了不支持的地址：%1").arg(target.scheme()));
    return target;
}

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
                failure = QStringLiteral("无法写入文件：%1").arg(part.fileName());
                return false;
            }
            describePart = nullptr;
        }
        if (part.write(buffer) != buffer.size()) {
            failure = QStringLiteral("写入文件失败：%1").arg(part.errorString());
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
            failure = QStringLiteral("无法写入文件：%1").arg(part.errorString());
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
            const qint64 available = raw->bytesAvailable();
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
        throw AlistApiException(QStringLiteral("文件名无效：%1").arg(m_request.name));
    if (cancelled())
        co_return false;
    // One look when the folder is there, as it is for every file after a folder's first.
    const QString &localDir = m_request.localDir;
    if (!QFileInfo(localDir).isDir() && !QDir().mkpath(localDir))
        throw AlistApiException(QStringLiteral("无法创建文件夹：%1").arg(localDir));

    // A partial file is resumed only after a look at the remote file now; a fresh download may
    // start from the listing, since its reply is checked against it.
    const std::shared_ptr<Identity> expected = co_await lookUp(!QFileInfo::exists(PartialFile::partPath(m_finalPath)));
    if (cancelled())
        co_return false;
    TransferClient client(m_request.cancelToken, m_api.transferLimits.connect);
    client->setCertificatePin(m_api.config().certificateSha256);
    bool done = false;
    std::exception_ptr failure;
    try {
        done = co_await once(expected, client.get(), true);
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
    if (stored && stored->sameVersion(expected))
        return Resume{QFileInfo(partPath).size(), stored->validator()};
    PartialFile::discard(m_finalPath); // a prefix of something else
    return {};
}

QNetworkRequest FileDownload::requestFor(const QUrl &url, const QUrl &origin, const Resume &resume) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Credentials go to the server itself only, never to a storage host it redirects to.
    if (sameOrigin(url, origin))
        request.setRawHeader("Authorization", m_api.davAuth());
    if (resume.offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(resume.offset) + '-');
        // A file changed since the partial one was begun comes whole (200), not as a range.
        if (!resume.validator.isEmpty())
            request.setRawHeader("If-Range", resume.validator.toLatin1());
    }
    // Byte counts and ranges must be those of the file, not of a compressed stream.
    request.setRawHeader("Accept-Encoding", "identity");
    // Read on this thread off a kept connection: many small files go at the network's pace.
    request.setAttribute(TransferNetworkManager::kDirect, true);
    return request;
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

        const int status = statusOf(raw);
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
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
        throw AlistApiException(QStringLiteral("服务器返回的数据范围不符"));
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
        throw AlistApiException(QStringLiteral("写入文件失败：%1").arg(sink.part.errorString()));
    }
    const qint64 mustBe = expectedSize >= 0 ? expectedSize : sink.total;
    if ((mustBe > 0 || expectedSize == 0) && length != mustBe) {
        // Not the file listed (an error page, a short body): never put it in place.
        PartialFile::discard(m_finalPath);
        throw AlistApiException(QStringLiteral("下载的数据与文件大小不符（%1 / %2 字节）").arg(length).arg(mustBe));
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
        throw AlistApiException(QStringLiteral("无法保存文件：%1").arg(m_finalPath));
    QFile::remove(PartialFile::identityPath(m_finalPath));
    if (saved != name) {
        CrashLog::write(QStringLiteral("DOWN"), QStringLiteral("“%1”已被占用，另存为 %2").arg(m_finalPath, saved));
        if (m_request.onSavedAs)
            m_request.onSavedAs(saved);
    }
}
