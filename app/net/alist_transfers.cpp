// The byte-moving half of AlistApi: WebDAV downloads with resume, streaming uploads and the two
// folder helpers the walks and the recycle bin use.

#include "net/alist_api.h"

#include "build_config.h"

#include "utils/remote_paths.h"

#include "models/errors.h"
#include "net/cancel_token.h"
#include "net/direct_reply.h"
#include "net/file_put.h"
#include "net/http_wire.h"
#include "net/transfer_refusal.h"
#include "net/transport_words.h"
#include "net/wire_limits.h"
#include "logging/crash_log.h"
#include "platform/move_file.h"
#include "utils/local_names.h"
#include "utils/local_paths.h"
#include "utils/uri_component.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <filesystem>
#include <memory>

namespace {

const QString kUploadStallMessage = QStringLiteral("上传停滞超过 90 秒，已中断");
const QString kUploadTag = QStringLiteral("UPTRACE");

/// What a download's reply said when it was not the file.
HttpResult answerOf(QNetworkReply *reply, const QByteArray &body)
{
    return HttpResult{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), body,
                      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                      reply->rawHeader("Retry-After")};
}

/// A refused transfer's error, its verdict logged with the server's own words.
RefusedTransfer refusal(bool upload, const HttpResult &answer)
{
    const RefusalVerdict verdict = TransferRefusal::judge(TransferRefusal::facts(
        upload, answer.status, answer.reason, answer.body, TransferRefusal::retryAfter(answer.retryAfter)));
    CrashLog::write(upload ? QStringLiteral("UP") : QStringLiteral("DOWN"),
                    QStringLiteral("拒绝：%1（%2）").arg(verdict.text, verdict.detail));
    return RefusedTransfer(verdict);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && httpPort(a) == httpPort(b);
}

// Moves the finished partial file to `name` in `dir`, or to the next free "name (n).ext" when
// something took that name while the download ran: never over a file it did not make, unless
// the user chose to replace the file of that name.
QString putInPlace(const QString &partPath, const QString &dir, const QString &name, bool replace)
{
    if (replace && LocalMove::replacing(partPath, LocalPaths::join(dir, name)) == LocalMove::Outcome::Moved)
        return name;
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = n == 0 ? name : LocalNames::numbered(name, n, kWindowsBuild);
        switch (LocalMove::withoutReplacing(partPath, LocalPaths::join(dir, candidate))) {
        case LocalMove::Outcome::Moved:
            return candidate;
        case LocalMove::Outcome::NameTaken:
            continue;
        case LocalMove::Outcome::Failed:
            break;
        }
        break;
    }
    throw AlistApiException(QStringLiteral("无法保存文件：%1").arg(LocalPaths::join(dir, name)));
}

/// The transfer's client: the token's, or one of its own when the token has none open.
class TransferClient
{
public:
    TransferClient(CancelToken *token, std::chrono::milliseconds connectTimeout)
    {
        if (token && !token->closed()) {
            m_client = &token->client();
        } else {
            m_own = std::make_unique<HttpClient>(connectTimeout);
            m_client = m_own.get();
        }
    }
    ~TransferClient() { closeOwn(); }
    HttpClient *operator->() const { return m_client; }
    HttpClient *get() const { return m_client; }
    void closeOwn()
    {
        if (m_own && !m_own->isClosed())
            m_own->close(false);
    }

private:
    std::unique_ptr<HttpClient> m_own;
    HttpClient *m_client = nullptr;
};

/// The body of one download: chunks go to a 1 MiB buffer and from there to the partial file.
struct DownloadSink
{
    QFile part;
    QByteArray buffer;
    qint64 done = 0;
    qint64 total = 0;
    bool open = false;
    bool cancelled = false;
    bool stalled = false;
    QString failure;
    /// The first bytes of an answer that is not the file (a refusal's JSON or error page).
    QByteArray refusalBody;
    /// Writes what the partial file is a prefix of. Done before its first bytes are kept, so a
    /// download that arrives in one piece never writes it; a partial file without it is not
    /// resumed.
    std::function<bool()> describePart;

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
};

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
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+)\\s*$"));
    const auto match = pattern.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
    if (!match.hasMatch())
        return std::nullopt;
    return ContentRange{match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                        match.captured(3).toLongLong()};
}

QString identityPath(const QString &finalPath)
{
    // As short as ".qovpart", so that a name that fits with one fits with the other.
    return finalPath + QStringLiteral(".qovid");
}

QString partPathOf(const QString &finalPath)
{
    return finalPath + QStringLiteral(".qovpart");
}

/// A file that reports how far the request body has been taken each time a chunk is. A body
/// sent again (a kept connection found closed) starts over from where it is sought back to.
/// Opened unbuffered, so that what is taken is what is read.
class ProgressFile final : public QFile
{
public:
    ProgressFile(const QString &path, std::function<void(qint64)> onTaken)
        : QFile(path)
        , m_onTaken(std::move(onTaken))
    {}

    bool seek(qint64 offset) override
    {
        const bool sought = QFile::seek(offset);
        if (sought)
            m_taken = offset;
        return sought;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 read = QFile::readData(data, maxSize);
        if (read > 0) {
            m_taken += read;
            m_onTaken(m_taken);
        }
        return read;
    }

private:
    std::function<void(qint64)> m_onTaken;
    qint64 m_taken = 0;
};


/// The PUT written straight to a kept connection (FilePut): Qt's manager, which hands a body to
/// its network thread piece by piece, held a queue of small uploads to a few dozen a second.
/// `file` becomes the request's.
QCoro::Task<HttpResult> putDirect(HttpClient *client, QUrl url, FilePut::Headers headers,
                                  QIODevice *file, qint64 total, ReplyLimits limits)
{
    FilePutPtr put;
    try {
        put = client->startFilePut(url, std::move(headers), file, total, limits);
    } catch (...) {
        delete file;
        throw;
    }
    file->setParent(put.get());
    co_await qCoro(put.get(), &FilePut::finished);
    if (put->answered())
        co_return HttpResult{put->status(), put->body(), put->reason(), put->header("Retry-After")};
    const bool bodyOut = put->bodyBytesSent() >= total;
    if (put->expired() == ReplyWatch::Expired::Stall && !bodyOut)
        throw AlistApiException(kUploadStallMessage);
    if (!bodyOut)
        CrashLog::write(kUploadTag, QStringLiteral("7 写请求体异常: TransportError"));
    throw TransportError(put->errorWords(), put->errorString());
}
} // namespace

/// What a partial file is a prefix of: kept beside it, so that a later download resumes only
/// the same version of the same remote file.
struct AlistApi::PartIdentity
{
    QString source;    ///< the WebDAV address and user
    qint64 size = -1;  ///< -1 when unknown
    QString modified;
    QString etag;      ///< strong validators only
    QString lastModified;
    QString address;   ///< the WebDAV address alone (not stored)
    /// Size and time as listed earlier, not looked up for this run: taken only when there was
    /// no partial file to resume.
    bool fromListing = false;

    bool sameVersion(const PartIdentity &other) const
    {
        return source == other.source && size == other.size && modified == other.modified;
    }
    QString validator() const { return etag.isEmpty() ? lastModified : etag; }
    /// Size and time of `remote`, the file at `remotePath` as the server shows it (if it does).
    void describe(const std::optional<FileItem> &remote, const QString &remotePath)
    {
        if (remote && remote->isDir())
            throw AlistApiException(QStringLiteral("这是一个文件夹：%1").arg(remotePath));
        if (remote) {
            size = remote->size();
            modified = remote->modified();
        }
    }

    static std::optional<PartIdentity> read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(file.read(64 * 1024));
        if (!document.isObject())
            return std::nullopt;
        const QJsonObject o = document.object();
        if (!o.value(QStringLiteral("size")).isDouble())
            return std::nullopt;
        return PartIdentity{o.value(QStringLiteral("source")).toString(),
                            o.value(QStringLiteral("size")).toInteger(),
                            o.value(QStringLiteral("modified")).toString(),
                            o.value(QStringLiteral("etag")).toString(),
                            o.value(QStringLiteral("lastModified")).toString(),
                            {}};
    }
    bool write(const QString &path) const
    {
        const QJsonObject o{{QStringLiteral("source"), source},
                            {QStringLiteral("size"), size},
                            {QStringLiteral("modified"), modified},
                            {QStringLiteral("etag"), etag},
                            {QStringLiteral("lastModified"), lastModified}};
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) > 0;
    }
};

void AlistApi::discardPartial(const QString &finalPath)
{
    QFile::remove(partPathOf(finalPath));
    QFile::remove(identityPath(finalPath));
}

QString AlistApi::davUrl(const QString &path) const
{
    // The server joins the user's base path itself: the client's own path goes on the wire.
    const QString encoded = encodeUriComponent(path.isEmpty() ? QStringLiteral("/") : path);
    return m_config.baseUrl + QStringLiteral("/dav") + QString(encoded).replace(QStringLiteral("%2F"), QStringLiteral("/"));
}

QByteArray AlistApi::davAuth() const
{
    return "Basic " + (m_config.username + u':' + m_config.password).toUtf8().toBase64();
}

QCoro::Task<bool> AlistApi::downloadFile(QString remotePath, QString localDir, QString name,
                                         ProgressFn onProgress, CancelToken *cancelToken,
                                         std::optional<FileItem> listed,
                                         std::function<void(const QString &)> onSavedAs,
                                         bool replace)
{
    if (!RemotePaths::isOneElement(name))
        throw AlistApiException(QStringLiteral("文件名无效：%1").arg(name));
    if (cancelToken && cancelToken->cancelled())
        co_return false;
    // One look when the folder is there, as it is for every file after a folder's first.
    if (!QFileInfo(localDir).isDir() && !QDir().mkpath(localDir))
        throw AlistApiException(QStringLiteral("无法创建文件夹：%1").arg(localDir));
    const QString finalPath = LocalPaths::join(localDir, name);

    // The version listed now; a partial file of any other version is not resumed.
    auto expected = std::make_shared<PartIdentity>();
    expected->address = davUrl(remotePath);
    expected->source = expected->address + u'\n' + m_config.username;
    // A partial file is resumed only after a look at the remote file now; a fresh download may
    // start from the listing, since its reply is checked against it.
    std::optional<FileItem> remote;
    if (listed && !listed->isDir() && !QFileInfo::exists(partPathOf(finalPath))) {
        remote = listed;
        expected->fromListing = true;
    } else {
        remote = co_await stat(remotePath);
    }
    expected->describe(remote, remotePath);
    if (cancelToken && cancelToken->cancelled())
        co_return false;
    TransferClient client(cancelToken, transferLimits.connect);
    client->setCertificatePin(m_config.certificateSha256);
    bool done = false;
    std::exception_ptr failure;
    try {
        done = co_await downloadOnce(remotePath, finalPath, expected, onProgress, cancelToken,
                                     client.get(), true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failure before the first byte was kept leaves no empty partial file behind.
        const QFileInfo part(partPathOf(finalPath));
        if (part.exists() && part.size() == 0)
            discardPartial(finalPath);
        std::rethrow_exception(failure);
    }
    if (!done)
        co_return false;
    // The partial file is whole: it takes its name, or the next free one.
    const QString saved = putInPlace(partPathOf(finalPath), localDir, name, replace);
    QFile::remove(identityPath(finalPath));
    if (saved != name) {
        CrashLog::write(QStringLiteral("DOWN"),
                        QStringLiteral("“%1”已被占用，另存为 %2").arg(finalPath, saved));
        if (onSavedAs)
            onSavedAs(saved);
    }
    co_return true;
}

QCoro::Task<bool> AlistApi::downloadOnce(QString remotePath, QString finalPath,
                                         std::shared_ptr<PartIdentity> expected,
                                         ProgressFn onProgress, CancelToken *cancelToken,
                                         HttpClient *client, bool mayRestart)
{
    const QString partPath = partPathOf(finalPath);
    const QString idPath = identityPath(finalPath);
    qint64 offset = 0;
    QString validator;
    // A run that started from the listing found no partial file a moment ago.
    if (!expected->fromListing && QFileInfo::exists(partPath)) {
        const std::optional<PartIdentity> stored = PartIdentity::read(idPath);
        if (stored && stored->sameVersion(*expected)) {
            offset = QFileInfo(partPath).size();
            validator = stored->validator();
        } else {
            discardPartial(finalPath); // a prefix of something else
        }
    }
    // The size the finished file must have: the listing's, else the one the reply states.
    const qint64 expectedSize = expected->size;

    const QUrl origin(expected->address);
    QUrl url = origin;
    auto sink = std::make_shared<DownloadSink>();
    sink->part.setFileName(partPath);
    auto rangeRefused = std::make_shared<bool>(false);
    auto listingStale = std::make_shared<bool>(false);

    ReplyPtr reply;
    ReplyWatch *watch = nullptr;
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // Credentials go to the server itself only, never to a storage host it redirects to.
        if (sameOrigin(url, origin))
            request.setRawHeader("Authorization", davAuth());
        if (offset > 0) {
            request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
            // A file changed since the partial one was begun comes whole (200), not as a range.
            if (!validator.isEmpty())
                request.setRawHeader("If-Range", validator.toLatin1());
        }
        // Byte counts and ranges must be those of the file, not of a compressed stream.
        request.setRawHeader("Accept-Encoding", "identity");
        // Read on this thread off a kept connection: many small files go at the network's pace.
        request.setAttribute(TransferNetworkManager::kDirect, true);
        ReplyLimits limits = transferLimits;
        limits.connect = client->connectTimeout();
        reply = client->start("GET", request, QByteArray());
        reply->setReadBufferSize(kWriteChunk);
        watch = new ReplyWatch(reply.get(), limits);
        QNetworkReply *raw = reply.get();

        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw,
                         [raw, sink, offset, expected, expectedSize, idPath, rangeRefused,
                          listingStale] {
            if (sink->open || !sink->failure.isEmpty() || *rangeRefused || *listingStale)
                return;
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 200 && status != 206)
                return;
            const bool append = status == 206;
            const QVariant stated = raw->header(QNetworkRequest::ContentLengthHeader);
            if (expected->fromListing && stated.isValid() && stated.toLongLong() != expectedSize) {
                // The file changed since it was listed: look at it now and start over.
                *listingStale = true;
                QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
                return;
            }
            if (append) {
                // Only the bytes right after the partial file, of a file of the size listed.
                const auto range = contentRange(raw);
                const qint64 total = expectedSize >= 0 ? expectedSize : (range ? range->total : -1);
                if (offset == 0 || !range || range->first != offset || range->total != total
                    || range->last != total - 1) {
                    *rangeRefused = true;
                    QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
                    return;
                }
            }
            const auto mode = append ? QIODevice::WriteOnly | QIODevice::Append
                                     : QIODevice::WriteOnly | QIODevice::Truncate;
            if (!sink->part.open(mode)) {
                sink->failure = QStringLiteral("无法写入文件：%1").arg(sink->part.errorString());
                QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
                return;
            }
            if (!append) {
                // A new prefix begins: say what it is a prefix of, validators included.
                PartIdentity identity = *expected;
                const QString etag = QString::fromLatin1(raw->rawHeader("ETag"));
                if (etag.startsWith(u'"'))
                    identity.etag = etag;
                identity.lastModified = QString::fromLatin1(raw->rawHeader("Last-Modified"));
                if (offset > 0)
                    QFile::remove(idPath); // it describes the prefix being replaced
                sink->describePart = [identity, idPath] { return identity.write(idPath); };
            }
            sink->open = true;
            sink->done = append ? offset : 0;
            const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // A small file's body in one piece: no large buffer to map and give back.
            sink->buffer.reserve(length > 0 && length < kWriteChunk ? length : 2 * kWriteChunk);
            sink->total = length > 0 ? sink->done + length : (expectedSize > 0 ? expectedSize : 0);
        });
        const std::chrono::milliseconds stallLimit = transferLimits.stall;
        QObject::connect(raw, &QNetworkReply::readyRead, raw,
                         [raw, sink, watch, cancelToken, onProgress, stallLimit] {
            if (!sink->open || sink->cancelled || sink->stalled || !sink->failure.isEmpty()) {
                if (!sink->open) {
                    // Not the file: its first bytes say why, the rest goes unread.
                    const qsizetype kept = WireLimits::kRefusalBody;
                    if (sink->refusalBody.size() < kept)
                        sink->refusalBody += raw->read(kept - sink->refusalBody.size());
                    raw->skip(raw->bytesAvailable());
                }
                return;
            }
            while (raw->bytesAvailable() > 0) {
                if (cancelToken && cancelToken->cancelled()) {
                    sink->cancelled = true;
                    QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
                    return;
                }
                if (stallLimit.count() > 0 && watch->sinceLastChunk() > stallLimit) {
                    sink->stalled = true;
                    QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
                    return;
                }
                // Straight into the write buffer: no copy of the chunk on the way.
                const qint64 available = raw->bytesAvailable();
                const qsizetype before = sink->buffer.size();
                sink->buffer.resize(before + available);
                const qint64 got = raw->read(sink->buffer.data() + before, available);
                sink->buffer.resize(before + qMax<qint64>(got, 0));
                watch->bodyProgress();
                sink->done += qMax<qint64>(got, 0);
                if (sink->buffer.size() >= kWriteChunk) {
                    if (!sink->flushBuffer()) {
                        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
                        return;
                    }
                    if (onProgress)
                        onProgress(sink->done, sink->total);
                }
            }
        });
        co_await raw;

        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307
                              || status == 308;
        if (!redirect || sink->open)
            break;
        const QUrl target = url.resolved(QUrl(QString::fromUtf8(raw->rawHeader("Location"))));
        if (hop >= WireLimits::kMaxRedirects) {
            RefusalFacts facts = TransferRefusal::facts(false, status, raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), {});
            facts.redirectLoop = true;
            throw RefusedTransfer(TransferRefusal::judge(facts));
        }
        if (!target.isValid() || target.isEmpty())
            throw refusal(false, HttpResult{status, {}, raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), {}});
        // Never to a file, a data address or another scheme a server could name.
        if (target.scheme() != u"http" && target.scheme() != u"https")
            throw AlistApiException(QStringLiteral("服务器跳转到了不支持的地址：%1").arg(target.scheme()));
        url = target;
    }
    QNetworkReply *raw = reply.get();

    if (*listingStale) {
        if (!mayRestart || (cancelToken && cancelToken->cancelled()))
            co_return false;
        auto current = std::make_shared<PartIdentity>();
        current->source = expected->source;
        current->address = expected->address;
        const std::optional<FileItem> remote = co_await stat(remotePath);
        current->describe(remote, remotePath);
        co_return co_await downloadOnce(remotePath, finalPath, current, onProgress, cancelToken,
                                         client, false);
    }
    if (*rangeRefused) {
        // Whatever the reply held, it does not continue this partial file: start over once.
        discardPartial(finalPath);
        if (mayRestart && !(cancelToken && cancelToken->cancelled())) {
            co_return co_await downloadOnce(remotePath, finalPath, expected, onProgress,
                                            cancelToken, client, false);
        }
        throw AlistApiException(QStringLiteral("服务器返回的数据范围不符"));
    }
    if (watch->expired() == ReplyWatch::Expired::Stall || sink->stalled) {
        sink->part.close();
        throw AlistApiException(kStallMessage);
    }
    if (!sink->failure.isEmpty()) {
        sink->part.close();
        throw AlistApiException(sink->failure);
    }
    if (sink->cancelled || (cancelToken && cancelToken->cancelled())) {
        if (sink->open) {
            sink->flushBuffer();
            sink->part.close();
        }
        co_return false;
    }
    if (sink->open && raw->error() != QNetworkReply::NoError) {
        // The partial file keeps a clean prefix: what is buffered is dropped.
        sink->part.close();
        throw TransportError(TransportWords::of(raw->error()), raw->errorString());
    }
    HttpClient::throwIfNoAnswer(raw, watch);

    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 416) {
        const auto stated = unsatisfiedSize(raw);
        const bool whole = offset > 0 && (!stated || *stated == offset)
                           && (expectedSize < 0 || expectedSize == offset);
        if (!whole && mayRestart && offset > 0) {
            // The remote file changed since the partial file was begun: start over.
            discardPartial(finalPath);
            co_return co_await downloadOnce(remotePath, finalPath, expected, onProgress,
                                            cancelToken, client, false);
        }
        if (!whole)
            throw refusal(false, answerOf(raw, sink->refusalBody));
        if (onProgress)
            onProgress(offset, offset);
        co_return true;
    }
    if (!sink->open)
        throw refusal(false, answerOf(raw, sink->refusalBody)); // not the file: a refusal

    if (!sink->flushBuffer(true)) {
        sink->part.close();
        throw AlistApiException(sink->failure);
    }
    // Where writing ended is the file's length: it was opened at its end or emptied.
    const qint64 length = sink->part.pos();
    sink->part.close();
    if (sink->part.error() != QFileDevice::NoError) {
        discardPartial(finalPath);
        throw AlistApiException(QStringLiteral("写入文件失败：%1").arg(sink->part.errorString()));
    }
    const qint64 mustBe = expectedSize >= 0 ? expectedSize : sink->total;
    if (mustBe > 0 || expectedSize == 0) {
        if (length != mustBe) {
            // Not the file listed (an error page, a short body): never put it in place.
            discardPartial(finalPath);
            throw AlistApiException(
                QStringLiteral("下载的数据与文件大小不符（%1 / %2 字节）").arg(length).arg(mustBe));
        }
    }
    if (onProgress)
        onProgress(length, length);
    co_return true;
}

QCoro::Task<bool> AlistApi::uploadOnce(QString localPath, QString remoteDir, QString name,
                                       ProgressFn onProgress, CancelToken *cancelToken,
                                       bool overwrite)
{
    CrashLog::write(kUploadTag, QStringLiteral("1 开始 localPath=") + localPath);
    if (!QFileInfo(localPath).isFile())
        throw AlistApiException(QStringLiteral("文件不存在：") + localPath);
    const qint64 total = QFileInfo(localPath).size();
    const QString target = RemotePaths::child(remoteDir.isEmpty() ? QStringLiteral("/") : remoteDir, name);
    CrashLog::write(kUploadTag, QStringLiteral("2 路径就绪 total=%1").arg(total));

    TransferClient client(cancelToken, transferLimits.connect);
    client->setCertificatePin(m_config.certificateSha256);
    auto sent = std::make_shared<qint64>(0);
    auto bodyLogged = std::make_shared<bool>(false);
    auto finish = [&client] {
        client.closeOwn();
        CrashLog::write(kUploadTag, QStringLiteral("10 结束"));
    };

    CrashLog::write(kUploadTag, QStringLiteral("3 即将 putUrl"));
    const QUrl url(m_config.baseUrl + QStringLiteral("/api/fs/put"));
    CrashLog::write(kUploadTag, QStringLiteral("4 putUrl 成功"));
    // The file keeps its time on the server, and a lost answer can be told from an older file.
    const qint64 modifiedMs = QFileInfo(localPath).lastModified().toMSecsSinceEpoch();
    FilePut::Headers headers{
        {"Content-Type", "application/octet-stream"},
        {"Authorization", m_token.value_or(QString()).toUtf8()},
        {"File-Path", encodeUriComponent(target).toLatin1()},
        {"As-Task", "false"},
        // Servers replace what the folder holds unless told not to.
        {"Overwrite", overwrite ? "true" : "false"},
        {"Last-Modified", QByteArray::number(modifiedMs)},
    };
    // A folder's password guards uploads into it as well. Header text ends at a line break, so
    // a password holding one is not sent at all: the server then refuses in its own words.
    const QString password = m_passwords.forPath(remoteDir);
    if (!password.isEmpty() && !password.contains(u'\r') && !password.contains(u'\n'))
        headers.push_back({"Password", password.toUtf8()});
    CrashLog::write(kUploadTag, QStringLiteral("5 header 设置完"));
    CrashLog::write(kUploadTag, QStringLiteral("6 即将写请求体"));

    if (cancelToken && cancelToken->closed()) {
        CrashLog::write(kUploadTag, QStringLiteral("6.1 token 已关闭，提前退出"));
        finish();
        co_return false;
    }

    const auto logBodyDone = [sent, bodyLogged] {
        if (!*bodyLogged) {
            *bodyLogged = true;
            CrashLog::write(kUploadTag, QStringLiteral("7 写请求体完成 sent=%1").arg(*sent));
        }
    };
    // Owned by the request: Qt reads it until the reply is gone, which an abort only schedules.
    auto *file = new ProgressFile(localPath, [sent, total, onProgress, logBodyDone](qint64 taken) {
        *sent = taken;
        if (onProgress)
            onProgress(*sent, total);
        if (*sent >= total)
            logBodyDone();
    });
    try {
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            const QString reason = file->errorString();
            delete file;
            throw AlistApiException(QStringLiteral("无法读取文件：%1").arg(reason));
        }
        ReplyLimits limits = transferLimits;
        limits.connect = client->connectTimeout();
        limits.headers = uploadAnswerWait(total);
        if (total == 0)
            logBodyDone();
        const HttpResult answer = co_await putDirect(client.get(), url, headers, file, total, limits);
        CrashLog::write(kUploadTag, QStringLiteral("8 收到响应 %1").arg(answer.status));
        const QJsonDocument document = QJsonDocument::fromJson(answer.body);
        // A refused token, whether the server says so in its JSON or with a bare 401, is
        // renewed and the upload sent again.
        if ((document.isObject() && SessionRenewal::isTokenRefusal(document.object()))
            || (answer.status == 401 && m_renewable))
            throw TokenRefused(document.object().value(QStringLiteral("message")).toString());
        if (answer.status != 200 && answer.status != 201) {
            finish();
            throw refusal(true, answer);
        }
        if (!document.isObject()) {
            RefusalFacts facts = TransferRefusal::facts(true, answer.status, answer.reason, answer.body);
            facts.notJson = true;
            throw RefusedTransfer(TransferRefusal::judge(facts));
        }
        const QJsonValue code = document.object().value(QStringLiteral("code"));
        CrashLog::write(kUploadTag, QStringLiteral("9 解析完成 code=%1")
                                        .arg(code.isDouble() ? QString::number(code.toInteger())
                                                             : code.toVariant().toString()));
        finish();
        const QString message = document.object().value(QStringLiteral("message")).toString();
        if (!overwrite && code.isDouble() && code.toInteger() == 403
            && message.contains(QLatin1String("exists"))) {
            CrashLog::write(QStringLiteral("UP"), QStringLiteral("服务器拒绝替换 %1：%2").arg(target, message));
            throw NameTakenError(QStringLiteral("“%1” 已存在，未替换").arg(name));
        }
        if (code.isDouble() && code.toDouble() == 200)
            co_return true;
        throw refusal(true, answer); // the server's own refusal, in its words
    } catch (...) {
        finish();
        throw;
    }
}

QCoro::Task<> AlistApi::ensureDir(QString path)
{
    QString prefix;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString parent = prefix.isEmpty() ? QStringLiteral("/") : prefix;
        try {
            co_await mkdir(parent, part);
        } catch (const std::exception &) {
            // The level may exist already; the next one will tell.
        }
        prefix += u'/' + part;
    }
}

QCoro::Task<> AlistApi::removeDir(QString path)
{
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        throw AlistApiException(QStringLiteral("不能删除根目录"));
    const QString last = parts.takeLast();
    const QString parent = u'/' + parts.join(u'/');
    const QStringList names{last};
    co_await remove(parent, names);
}
