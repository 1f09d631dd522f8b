/*
 * Serves the chunked upload API. Init opens an UploadSession for a target path, size and chunk
 * size. Each chunk request claims an index, writes the chunk at its offset in the session's
 * staging file, and then releases the claim. Complete moves the staging file into the storage once
 * no chunk is missing; status finds a session by id or by target, and abort ends it. Every route
 * first requires a signed-in user and the feature to be enabled, and sessions are looked up per
 * user id.
 */
#include "api_common.h"
#include "handlers.h"
#include "wire_format.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace qovtest::detail {

namespace fs = std::filesystem;

namespace {

void replySessionGone(Exchange &ex)
{
    ex.replyError(404, QStringLiteral("upload session not found or expired"));
}

void replySuccess(Exchange &ex)
{
    ex.replyData(QJsonObject{{"success", true}});
}

// Every multipart route: a signed-in user, and the feature switched on.
std::optional<User> multipartUser(Exchange &ex)
{
    // A missing user passes straight through, so only a signed-in user can receive the 403.
    auto user = requireUser(ex);
    if (user && !ex.core.uploads.enabled()) {
        ex.replyError(403, QStringLiteral("multipart upload is disabled"));
        return std::nullopt;
    }
    return user;
}

QString uploadId(const Exchange &ex)
{
    return QString::fromUtf8(ex.header("X-Upload-Id"));
}

// Renames the staged file into place; across file systems it is copied beside the target
// first, so the target never shows half a file.
QString moveIntoPlace(const QString &staged, const QString &target)
{
    // Returns "" on success or the error text. Any rename failure falls back to copying next to
    // the target, so the final rename stays within one folder.
    std::error_code ec;
    fs::rename(toFsPath(staged), toFsPath(target), ec);
    if (!ec)
        return {};
    const QString beside = QFileInfo(target).path() + QLatin1Char('/') + uploadTemporaryName();
    ec.clear();
    fs::copy_file(toFsPath(staged), toFsPath(beside), ec);
    if (!ec)
        fs::rename(toFsPath(beside), toFsPath(target), ec);
    if (ec) {
        QFile::remove(beside);
        return osErrorText(ec);
    }
    return {};
}

} // namespace

void handleMultipartInit(Exchange &ex)
{
    const auto user = multipartUser(ex);
    if (!user)
        return;
    const auto path = uploadTarget(ex, *user);
    if (!path)
        return;
    bool ok = false;
    const qint64 size = ex.header("X-File-Size").toLongLong(&ok);
    if (!ok || size <= 0) {
        ex.replyError(400, QStringLiteral("invalid or missing X-File-Size header"));
        return;
    }
    const qint64 chunkSize = ex.header("X-Chunk-Size").toLongLong(&ok);
    // The chunk size must lie between UploadSessions::kMinChunkSize and the store's current
    // maxChunkSize.
    if (!ok || chunkSize < UploadSessions::kMinChunkSize || chunkSize > ex.core.uploads.maxChunkSize()) {
        ex.replyError(400, QStringLiteral("invalid chunk size"));
        return;
    }
    // Only the exact value "false" turns overwriting off; a missing header means overwrite.
    const bool overwrite = ex.header("Overwrite") != "false";
    if (!overwrite && getObj(ex.core.storages, *path).value) {
        ex.replyError(403, QStringLiteral("file exists"));
        return;
    }
    const QString dir = parentPath(*path);
    // "/" is refused because it has no parent folder to hold a file.
    if (*path == QLatin1String("/") || !ex.core.storages.locate(dir)) {
        ex.replyError(500, storageNotFound(dir));
        return;
    }
    bool timeOk = false;
    // Last-Modified is read as milliseconds; an unparsable or non-positive value stores 0, which
    // later means the time of completion.
    const qint64 mtime = ex.header("Last-Modified").toLongLong(&timeOk);

    UploadSession wanted;
    wanted.userId = user->id;
    wanted.absPath = *path;
    QString unused;
    // A File-Path that fails to unescape leaves clientPath empty.
    wanted.clientPath = wire::pathUnescape(ex.header("File-Path"), &unused).value_or(QString());
    wanted.size = size;
    wanted.chunkSize = chunkSize;
    wanted.overwrite = overwrite;
    wanted.mtimeMillis = timeOk && mtime > 0 ? mtime : 0;
    QString error;
    const UploadSession session = ex.core.uploads.open(wanted, &error);
    if (!error.isEmpty()) {
        ex.replyError(500, error);
        return;
    }
    ex.replyData(session.json());
}

void handleMultipartChunk(Exchange &ex)
{
    const auto user = multipartUser(ex);
    if (!user)
        return;
    const QString id = uploadId(ex);
    bool ok = false;
    const int index = ex.header("X-Chunk-Index").toInt(&ok);
    // An unparsable index is passed to claim() as -1.
    const ChunkClaim claim = ex.core.uploads.claim(id, user->id, ok ? index : -1);
    switch (claim.outcome) {
    case ChunkClaim::Outcome::NotFound:
        replySessionGone(ex);
        return;
    case ChunkClaim::Outcome::BadIndex:
        ex.replyError(400, QStringLiteral("invalid chunk index"));
        return;
    case ChunkClaim::Outcome::InFlight:
        ex.replyError(409, QStringLiteral("chunk %1 is already being uploaded").arg(index));
        return;
    case ChunkClaim::Outcome::WindowFull:
        ex.replyError(429, QStringLiteral("upload window is full, retry later"));
        return;
    case ChunkClaim::Outcome::Granted:
        break;
    }

    // The chunk counts only once every byte of it is in the staging file.
    bool received = false;
    const bool sizeAnnounced = ex.hasHeader("Content-Length");
    // With a 1048576-byte claim and a Content-Length of 1000, nothing is written, the claim is
    // released as not received, and the reply is a 400.
    if (!sizeAnnounced || ex.header("Content-Length").toLongLong() == claim.length) {
        QFile staging(claim.stagingFile);
        if (staging.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && staging.seek(claim.offset)) {
            qint64 written = 0;
            // The callback refuses any bytes beyond claim.length and any short write, which ends
            // readBody with false.
            const bool whole = ex.readBody([&](const char *data, size_t size) {
                if (written + qint64(size) > claim.length || staging.write(data, qint64(size)) != qint64(size))
                    return false;
                written += qint64(size);
                return true;
            });
            received = whole && written == claim.length && staging.flush();
        }
    }
    // The claim is released after every granted chunk, even a failed one, so the index is no
    // longer in flight; nullopt means the session ended in the meantime.
    const auto session = ex.core.uploads.release(id, index, received);
    if (!session)
        replySessionGone(ex);
    else if (!received)
        ex.replyError(400, QStringLiteral("chunk size mismatch"));
    else
        ex.replyData(session->json());
}

void handleMultipartComplete(Exchange &ex)
{
    const auto user = multipartUser(ex);
    if (!user)
        return;
    const QString id = uploadId(ex);
    const auto session = ex.core.uploads.find(id, user->id);
    if (!session) {
        replySessionGone(ex);
        return;
    }
    if (const int missing = session->missing(); missing > 0) {
        ex.replyError(400, QStringLiteral("missing chunks: %1").arg(missing));
        return;
    }
    const QString dir = parentPath(session->absPath);
    const auto location = ex.core.storages.locate(dir);
    if (!location) {
        ex.replyError(500, storageNotFound(dir));
        return;
    }
    const ListingChange change(ex.core.listings);
    if (const QString error = makeDir(ex.core.storages, dir); !error.isEmpty()) {
        ex.replyError(500, QStringLiteral("failed to make dir [%1]: %2").arg(location->actualPath, error));
        return;
    }
    const QString target = location->localPath + QLatin1Char('/') + baseName(session->absPath);
    // Existence is checked again here because a file may have appeared at the target since init.
    if (const auto existing = statEntry(target)) {
        if (existing->isDir) {
            ex.replyError(500, QStringLiteral("open %1: is a directory").arg(target));
            return;
        }
        if (!session->overwrite) {
            ex.replyError(403, QStringLiteral("file exists"));
            return;
        }
    }
    if (const QString error = moveIntoPlace(session->stagingFile, target); !error.isEmpty()) {
        ex.replyError(500, error);
        return;
    }
    setModifiedTime(target, session->mtimeMillis > 0 ? session->mtimeMillis : QDateTime::currentMSecsSinceEpoch());
    // The session ends only after a successful move, so each earlier error leaves it open and
    // complete can be retried.
    ex.core.uploads.end(id, user->id);
    replySuccess(ex);
}

void handleMultipartStatus(Exchange &ex)
{
    const auto user = multipartUser(ex);
    if (!user)
        return;
    std::optional<UploadSession> session;
    if (ex.hasQuery(QStringLiteral("upload_id"))) {
        session = ex.core.uploads.find(ex.query(QStringLiteral("upload_id")), user->id);
    } else {
        const auto path = joinUserPath(ex, *user, ex.query(QStringLiteral("path")));
        if (!path)
            return;
        // An unparsable size reaches findByTarget as 0.
        session = ex.core.uploads.findByTarget(user->id, *path, ex.query(QStringLiteral("size")).toLongLong());
    }
    if (!session) {
        replySessionGone(ex);
        return;
    }
    ex.replyData(session->json());
}

void handleMultipartAbort(Exchange &ex)
{
    const auto user = multipartUser(ex);
    if (!user)
        return;
    if (!ex.core.uploads.end(uploadId(ex), user->id)) {
        replySessionGone(ex);
        return;
    }
    replySuccess(ex);
}

} // namespace qovtest::detail
