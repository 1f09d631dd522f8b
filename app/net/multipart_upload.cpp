/*
 * Uploads one local file in pieces through a session the server keeps. begin opens or resumes it
 * and learns which pieces the server holds; sendPiece streams each missing piece from disk through
 * PieceFile; complete asks the server to join them. run sets this order and turns the server's
 * answers into waits, resends, refreshes or a new session, within the class's limits. m_session is
 * the shared state: answers that carry the server's view replace it. Progress is its held bytes
 * plus what the current piece has read.
 */
#include "net/multipart_upload.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "models/json_read.h"
#include "net/cancel_token.h"
#include "net/file_upload.h"
#include "net/transfer_client.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace {

constexpr char kTag[] = "UPPART";

// These are compared with the code in the server's JSON envelope, not with the HTTP status.
constexpr int kBusy = 429;
constexpr int kInFlight = 409;
constexpr int kExpired = 404;

/// One piece of a file as a device of its own: `length` bytes from `offset`, telling how far it
/// has been read each time it is.
class PieceFile final : public QIODevice
{
public:
    // Each read seeks the file to m_offset plus this device's position, so the piece can be read
    // again from its start. Reads stop at m_length even where the file goes on.
    PieceFile(const QString &path, qint64 offset, qint64 length, std::function<void(qint64)> onTaken)
        : m_file(path)
        , m_offset(offset)
        , m_length(length)
        , m_onTaken(std::move(onTaken))
    { }

    bool open(OpenMode mode) override
    {
        // The file is opened read-only whatever `mode` asks. Both sides are unbuffered, so onTaken
        // reports only bytes actually handed to the reader, not read ahead.
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            setErrorString(m_file.errorString());
            return false;
        }
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }
    void close() override
    {
        m_file.close();
        QIODevice::close();
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        const qint64 wanted = std::min(maxSize, m_length - at);
        if (wanted <= 0)
            return 0;
        if (!m_file.seek(m_offset + at))
            return -1;
        const qint64 read = m_file.read(data, wanted);
        // onTaken gets this piece's bytes read so far: reads of 65536 report 65536, then 131072,
        // and so on.
        if (read > 0)
            m_onTaken(at + read);
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_offset;
    qint64 m_length;
    std::function<void(qint64)> m_onTaken;
};

// Suspends the calling coroutine for `ms` without blocking the event loop; the timer lives in the
// coroutine's frame.
QCoro::Task<> pause(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

MultipartUpload::Session MultipartUpload::Session::fromJson(const QJsonObject &data)
{
    Session session;
    session.id = JsonRead::anyAsText(data, QStringLiteral("upload_id"));
    session.chunk = data.value(QStringLiteral("chunk_size")).toInteger();
    session.chunks = int(data.value(QStringLiteral("total_chunks")).toInteger());
    session.resumed = data.value(QStringLiteral("resumed")).toBool();
    // The piece size and count come from the server and may differ from what was asked;
    // sendPiece's offsets use these.
    if (session.id.isEmpty() || session.chunk <= 0 || session.chunks <= 0 || session.chunks > 1000000)
        throw FormatError(QStringLiteral("multipart: the session has no id, piece size or pieces"));
    session.held.fill(false, session.chunks);
    // Inclusive ranges of the pieces the server holds.
    for (const QJsonValue &range : data.value(QStringLiteral("received")).toArray()) {
        const QJsonArray pair = range.toArray();
        if (pair.size() != 2)
            continue;
        // Ranges are clamped to the pieces. With 4 pieces, [[0,2],[5,5]] marks 0, 1 and 2, and
        // [5,5] marks nothing because its start passes the clamped end; entries that aren't pairs
        // are skipped.
        const int first = std::max(0, int(pair.at(0).toInteger()));
        const int last = std::min(session.chunks - 1, int(pair.at(1).toInteger()));
        for (int index = first; index <= last; ++index)
            session.held[index] = true;
    }
    return session;
}

// With chunk 4 and a 10-byte file, piece 0 is 4, piece 2 is 2 and piece 3 is 0.
qint64 MultipartUpload::Session::pieceSize(int index, qint64 fileSize) const
{
    return std::clamp<qint64>(fileSize - qint64(index) * chunk, 0, chunk);
}

qint64 MultipartUpload::Session::heldBytes(qint64 fileSize) const
{
    qint64 bytes = 0;
    for (int index = 0; index < chunks; ++index)
        bytes += held.at(index) ? pieceSize(index, fileSize) : 0;
    return bytes;
}

MultipartUpload::MultipartUpload(AlistApi &api, Request request)
    : m_api(api)
    , m_request(std::move(request))
{ }

bool MultipartUpload::cancelled() const
{
    return m_request.cancelToken && m_request.cancelToken->closed();
}

void MultipartUpload::report(qint64 pieceTaken) const
{
    // Capped at the file size, since held bytes plus the current piece can pass it.
    if (m_request.onProgress)
        m_request.onProgress(std::min(m_request.size, m_session.heldBytes(m_request.size) + pieceTaken),
                             m_request.size);
}

QCoro::Task<MultipartUpload::Session> MultipartUpload::begin()
{
    // The token goes as the session holds it now (renewed, perhaps, since the upload began).
    FilePut::Headers headers = m_request.headers;
    // Only the headers of the whole upload go along, plus the size and requested piece size.
    headers.removeIf([](const auto &header) { return header.first == "Authorization"; });
    headers.push_back({"X-File-Size", QByteArray::number(m_request.size)});
    headers.push_back({"X-Chunk-Size", QByteArray::number(m_request.chunk)});
    const QJsonObject envelope = co_await m_api.headerCall("POST", QStringLiteral("/api/fs/multipart/init"), headers);
    const int code = envelope.value(QStringLiteral("code")).toInt();
    const QString message = envelope.value(QStringLiteral("message")).toString();
    // A taken name is recognised only by 403 with "exists" in the message, and only when overwrite
    // wasn't asked for.
    if (code == 403 && !m_request.overwrite && message.contains(QLatin1String("exists"))) {
        CrashLog::write(QStringLiteral("UP"), QStringLiteral("服务器拒绝替换 %1：%2").arg(m_request.target, message));
        throw NameTakenError(QCoreApplication::translate("MultipartUpload", "“%1” 已存在，未替换").arg(m_request.name));
    }
    if (code != 200)
        throwRefusal(envelope, QCoreApplication::translate("MultipartUpload", "上传失败"));
    Session session = Session::fromJson(envelope.value(QStringLiteral("data")).toObject());
    CrashLog::write(kTag, QStringLiteral("分片会话 %1 %2：%3 片，已有 %4 字节%5")
                              .arg(session.id, m_request.target)
                              .arg(session.chunks)
                              .arg(session.heldBytes(m_request.size))
                              .arg(session.resumed ? QStringLiteral("（续传）") : QString()));
    co_return session;
}

// The whole session, held pieces included, is replaced only on a 200; any other code keeps what
// was known.
QCoro::Task<> MultipartUpload::refresh()
{
    const FilePut::Headers none;
    const QString endpoint = QStringLiteral("/api/fs/multipart/status?upload_id=")
                           + QString::fromLatin1(QUrl::toPercentEncoding(m_session.id));
    const QJsonObject envelope = co_await m_api.headerCall("GET", endpoint, none);
    if (envelope.value(QStringLiteral("code")).toInt() == 200)
        m_session = Session::fromJson(envelope.value(QStringLiteral("data")).toObject());
}

QCoro::Task<MultipartUpload::Outcome> MultipartUpload::sendPiece(int index, int *retryAfterMs)
{
    // With a 4 MiB session chunk, piece 3 starts at 12 MiB.
    const qint64 offset = qint64(index) * m_session.chunk;
    const qint64 length = m_session.pieceSize(index, m_request.size);
    TransferClient client(m_request.cancelToken, m_api.transferLimits.connect);
    client->setCertificatePin(m_api.config().certificateSha256);
    auto *piece = new PieceFile(m_request.localPath, offset, length, [this](qint64 taken) { report(taken); });
    if (!piece->open(QIODevice::ReadOnly)) {
        const QString reason = piece->errorString();
        // The piece is deleted here only when it can't be opened; otherwise it goes to putBody.
        delete piece;
        throw AlistApiException(QCoreApplication::translate("MultipartUpload", "无法读取文件：%1").arg(reason));
    }
    FilePut::Headers headers{
        {"Content-Type", "application/octet-stream"},
        {"Authorization", m_api.token().value_or(QString()).toUtf8()},
        {"X-Upload-Id", m_session.id.toUtf8()},
        {"X-Chunk-Index", QByteArray::number(index)},
    };
    // From the whole upload's headers, only File-Path and Password go with a piece; Authorization
    // is the token held now.
    for (const auto &[name, value] : std::as_const(m_request.headers)) {
        if (name == "File-Path" || name == "Password")
            headers.push_back({name, value});
    }
    ReplyLimits limits = m_api.transferLimits;
    limits.connect = client->connectTimeout();
    limits.headers = m_api.uploadAnswerWait(length);
    const QUrl url(m_api.config().baseUrl + QStringLiteral("/api/fs/multipart/chunk"));
    const HttpResult answer =
        co_await FileUpload::putBody(client.get(), url, headers, piece, length, limits, &m_api.pace.upload);
    client.closeOwn();

    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    // A token refusal is checked before the status, so a 401 on a renewable session throws
    // TokenRefused, not a plain refusal.
    if ((document.isObject() && SessionRenewal::isTokenRefusal(document.object()))
        || (answer.status == 401 && m_api.renewable()))
        // The session was begun with this token: the server forgot it since (a restart).
        throw TokenRefused(document.object().value(QStringLiteral("message")).toString(), true);
    if (answer.status != 200 || !document.isObject())
        throw transferRefusal(true, answer);
    const QJsonObject envelope = document.object();
    const int code = envelope.value(QStringLiteral("code")).toInt();
    switch (code) {
    case 200: {
        const QJsonValue data = envelope.value(QStringLiteral("data"));
        // If the answer carries the server's received list, the session is replaced by it. This
        // piece is then marked held either way, which ends its loop in run.
        if (data.isObject() && data.toObject().contains(QStringLiteral("received")))
            m_session = Session::fromJson(data.toObject());
        m_session.held[index] = true;
        co_return Outcome::Held;
    }
    case kBusy:
        *retryAfterMs = answer.retryAfter.toInt() * 1000;
        co_return Outcome::Busy;
    case kInFlight:
        co_return Outcome::InFlight;
    case kExpired:
        co_return Outcome::Expired;
    case 400:
        // A piece cut on its way (by a restart, or a proxy giving up) arrives short.
        if (envelope.value(QStringLiteral("message")).toString().contains(QLatin1String("size mismatch")))
            co_return Outcome::Short;
        throw transferRefusal(true, answer);
    default:
        throw transferRefusal(true, answer); // the server's own refusal, in its words
    }
}

// On 200 the result is Held, on 404 Expired. A 400 naming missing pieces gives InFlight, which
// makes run refresh and resend what isn't held. Other codes go to throwRefusal.
QCoro::Task<MultipartUpload::Outcome> MultipartUpload::complete()
{
    const FilePut::Headers headers{{"X-Upload-Id", m_session.id.toUtf8()}};
    const QJsonObject envelope =
        co_await m_api.headerCall("POST", QStringLiteral("/api/fs/multipart/complete"), headers);
    const int code = envelope.value(QStringLiteral("code")).toInt();
    if (code == 200)
        co_return Outcome::Held;
    if (code == kExpired)
        co_return Outcome::Expired;
    const QString message = envelope.value(QStringLiteral("message")).toString();
    if (code == 400 && message.contains(QLatin1String("missing"))) {
        CrashLog::write(kTag, QStringLiteral("服务器缺少分片：%1").arg(message));
        co_return Outcome::InFlight;
    }
    throwRefusal(envelope, QCoreApplication::translate("MultipartUpload", "上传失败"));
}

QCoro::Task<bool> MultipartUpload::run()
{
    // Cancellation is checked here, before each send and before complete; once cancelled, the run
    // returns false without throwing.
    if (cancelled())
        co_return false;
    m_session = co_await begin();
    report(0);
    // waits counts Busy and InFlight answers together over the run. restarts counts expired
    // sessions and failed completes together. shortSends counts per piece.
    int waits = 0;
    int restarts = 0;
    QHash<int, int> shortSends;
    // Backoff goes 500, 1000, 2000, 4000, then 5000 each time, until a held piece sets it back to
    // 500.
    int waitMs = 500;
    for (;;) {
        bool again = false;
        // `again` leaves both loops after a new session, so the scan starts over at piece 0
        // against its held list.
        for (int index = 0; index < m_session.chunks && !again; ++index) {
            while (!m_session.held.at(index)) {
                if (cancelled())
                    co_return false;
                int retryAfterMs = 0;
                const Outcome outcome = co_await sendPiece(index, &retryAfterMs);
                if (outcome == Outcome::Held) {
                    waitMs = 500;
                    report(0);
                    continue;
                }
                if (outcome == Outcome::Short) {
                    // Three short sends of a piece are resent; the fourth throws.
                    if (++shortSends[index] > kMostShortPieces)
                        throw AlistApiException(
                            //: %1 is the piece's position in the file (1 for the first)
                            QCoreApplication::translate("MultipartUpload", "服务器多次未收全第 %1 个分片，请稍后重试")
                                .arg(index + 1));
                    CrashLog::write(kTag, QStringLiteral("分片 %1 未收全，重发").arg(index));
                    continue;
                }
                if (outcome == Outcome::Expired) {
                    if (++restarts > kMostRestarts)
                        throw AlistApiException(
                            QCoreApplication::translate("MultipartUpload", "服务器反复丢失上传会话，请稍后重试"));
                    CrashLog::write(kTag, QStringLiteral("上传会话已过期，重新开始 %1").arg(m_request.target));
                    m_session = co_await begin();
                    again = true;
                    break;
                }
                if (++waits > kMostWaits)
                    throw AlistApiException(
                        QCoreApplication::translate("MultipartUpload", "服务器长时间繁忙，未接收分片，请稍后重试"));
                // A full window empties as the server stores what it holds; a piece still
                // arriving elsewhere is either held soon or given up.
                const int ms = retryAfterMs > 0 ? std::min(retryAfterMs, 60000) : waitMs;
                co_await pause(ms);
                waitMs = std::min(waitMs * 2, kLongestWaitMs);
                // The refresh may mark this piece held, which ends its loop without sending it
                // again.
                if (outcome == Outcome::InFlight)
                    co_await refresh();
            }
        }
        if (again)
            continue;
        if (cancelled())
            co_return false;
        const Outcome done = co_await complete();
        if (done == Outcome::Held) {
            CrashLog::write(kTag, QStringLiteral("分片上传完成 %1").arg(m_request.target));
            co_return true;
        }
        // Each failed complete costs one restart. An expired session is begun anew, while missing
        // pieces only refresh the held list; the outer loop then sends what isn't held and
        // completes again.
        if (++restarts > kMostRestarts)
            throw AlistApiException(
                QCoreApplication::translate("MultipartUpload", "服务器未能合并上传的分片，请稍后重试"));
        if (done == Outcome::Expired)
            m_session = co_await begin();
        else
            co_await refresh();
    }
}
