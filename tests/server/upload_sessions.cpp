/*
 * Keeps resumable chunked upload sessions in a mutex-guarded hash keyed by a random id, each with
 * its own staging file in a temporary folder that is made on first need. A client opens or resumes
 * a session, then for each chunk calls claim to reserve an index and get its offset, length and
 * staging path, writes the bytes, and calls release to mark the chunk held. end, expireAll or idle
 * expiry drops a session together with its staging file. open, find, findByTarget, claim and end
 * purge idle sessions before they look anything up.
 */
#include "upload_sessions.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace qovtest::detail {

namespace {

QString newUploadId()
{
    // Two random 64-bit values, each written as 16 zero-padded hex digits, give a 32-character id.
    QString id;
    for (int i = 0; i < 2; ++i)
        id += QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    return id;
}

} // namespace

int UploadSession::frontier() const
{
    int count = 0;
    // Counts the leading run of held chunks: held {true, true, false, true} gives 2, even though
    // chunk 3 is also held.
    while (count < held.size() && held.at(count))
        ++count;
    return count;
}

int UploadSession::missing() const
{
    return int(held.count(false));
}

qint64 UploadSession::chunkLength(int index) const
{
    // Only the last chunk can be shorter: size 2.5 MiB with 1 MiB chunks gives 1 MiB for indexes 0
    // and 1 and 0.5 MiB for index 2. Callers pass an index below totalChunks.
    return std::min(chunkSize, size - qint64(index) * chunkSize);
}

QJsonObject UploadSession::json() const
{
    QJsonArray ranges;
    qint64 receivedBytes = 0;
    // Each run of consecutive held chunks becomes one [first, last] pair: held {T,T,F,T,T} gives
    // [[0,1],[3,4]]. Setting i to last lets the loop's ++i step past the run.
    for (int i = 0; i < held.size(); ++i) {
        if (!held.at(i))
            continue;
        receivedBytes += chunkLength(i);
        int last = i;
        while (last + 1 < held.size() && held.at(last + 1)) {
            ++last;
            receivedBytes += chunkLength(last);
        }
        ranges.append(QJsonArray{i, last});
        i = last;
    }
    return QJsonObject{{"upload_id", id},
                       {"state", "uploading"},
                       {"attempt", attempt},
                       {"path", clientPath},
                       {"size", size},
                       {"chunk_size", chunkSize},
                       {"total_chunks", totalChunks},
                       {"received", ranges},
                       {"received_bytes", receivedBytes},
                       {"frontier", frontier()},
                       {"storage_progress", 0},
                       {"error", ""},
                       {"resumed", attempt > 1}};
}

UploadSessions::UploadSessions() = default;

UploadSessions::~UploadSessions() = default;

void UploadSessions::configure(bool enabled, qint64 maxChunkSize)
{
    m_enabled = enabled;
    m_maxChunkSize = maxChunkSize;
}

UploadSession UploadSessions::open(const UploadSession &wanted, QString *error)
{
    const std::lock_guard lock(m_mutex);
    purgeExpiredLocked();
    // A session resumes only if user, target, size and chunk size all match. Chunks it already
    // holds are kept, and the client-facing fields are taken from the new request.
    for (UploadSession &session : m_sessions) {
        if (session.userId == wanted.userId && session.absPath == wanted.absPath && session.size == wanted.size
            && session.chunkSize == wanted.chunkSize) {
            ++session.attempt;
            session.clientPath = wanted.clientPath;
            session.overwrite = wanted.overwrite;
            session.mtimeMillis = wanted.mtimeMillis;
            session.lastUsed = std::chrono::steady_clock::now();
            return session;
        }
    }
    if (!m_staging) {
        // The folder is made once and shared by all sessions. If it is invalid, it is reset so
        // that the next open tries again.
        m_staging = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/alist-test-server-XXXXXX"));
        if (!m_staging->isValid()) {
            *error = QStringLiteral("mkdir staging folder: %1").arg(m_staging->errorString());
            m_staging.reset();
            return {};
        }
    }
    UploadSession session = wanted;
    // A new id is drawn until it does not clash with a live session.
    do {
        session.id = newUploadId();
    } while (m_sessions.contains(session.id));
    // Rounds up: 2.5 MiB at 1 MiB per chunk gives 3 chunks. chunkSize must be nonzero here.
    session.totalChunks = int((session.size + session.chunkSize - 1) / session.chunkSize);
    session.held = QList<bool>(session.totalChunks, false);
    session.inFlight.clear();
    session.attempt = 1;
    session.stagingFile = m_staging->filePath(session.id + QStringLiteral(".part"));
    session.lastUsed = std::chrono::steady_clock::now();
    // The serial grows with each new session, and findByTarget uses it to pick the newest.
    session.serial = ++m_opened;
    QFile staging(session.stagingFile);
    // Opening the file creates it empty up front. If that fails, the session is never stored and
    // an empty session is returned with *error set.
    if (!staging.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("open %1: %2").arg(session.stagingFile, staging.errorString().toLower());
        return {};
    }
    m_sessions.insert(session.id, session);
    return session;
}

std::optional<UploadSession> UploadSessions::find(const QString &id, int userId)
{
    const std::lock_guard lock(m_mutex);
    purgeExpiredLocked();
    const auto it = m_sessions.constFind(id);
    // A session owned by another user is reported the same way as one that does not exist.
    if (it == m_sessions.cend() || it->userId != userId)
        return std::nullopt;
    return *it;
}

std::optional<UploadSession> UploadSessions::findByTarget(int userId, const QString &absPath, qint64 size)
{
    const std::lock_guard lock(m_mutex);
    purgeExpiredLocked();
    std::optional<UploadSession> newest;
    // Chunk size is ignored here, so among sessions with different chunk sizes the most recently
    // opened wins.
    for (const UploadSession &session : std::as_const(m_sessions)) {
        if (session.userId == userId && session.absPath == absPath && session.size == size
            && (!newest || session.serial > newest->serial)) {
            newest = session;
        }
    }
    return newest;
}

ChunkClaim UploadSessions::claim(const QString &id, int userId, int index)
{
    const std::lock_guard lock(m_mutex);
    purgeExpiredLocked();
    ChunkClaim claim;
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end() || it->userId != userId)
        return claim;
    UploadSession &session = *it;
    // lastUsed is refreshed even when the claim is refused, so polling keeps the session alive.
    session.lastUsed = std::chrono::steady_clock::now();
    if (index < 0 || index >= session.totalChunks) {
        claim.outcome = ChunkClaim::Outcome::BadIndex;
    } else if (session.inFlight.contains(index)) {
        claim.outcome = ChunkClaim::Outcome::InFlight;
    } else if (index >= session.frontier() + kWindow) {
        claim.outcome = ChunkClaim::Outcome::WindowFull;
    } else {
        // The index stays reserved until release, so a second writer for the same chunk gets
        // InFlight.
        session.inFlight.insert(index);
        claim.outcome = ChunkClaim::Outcome::Granted;
        claim.offset = qint64(index) * session.chunkSize;
        claim.length = session.chunkLength(index);
        claim.stagingFile = session.stagingFile;
    }
    return claim;
}

std::optional<UploadSession> UploadSessions::release(const QString &id, int index, bool received)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return std::nullopt; // expired or aborted meanwhile
    // Without received, the index is only freed, so the chunk can be claimed and sent again.
    it->inFlight.remove(index);
    if (received)
        it->held[index] = true;
    it->lastUsed = std::chrono::steady_clock::now();
    return *it;
}

bool UploadSessions::end(const QString &id, int userId)
{
    const std::lock_guard lock(m_mutex);
    purgeExpiredLocked();
    const auto it = m_sessions.constFind(id);
    if (it == m_sessions.cend() || it->userId != userId)
        return false;
    dropLocked(id);
    return true;
}

void UploadSessions::expireAll()
{
    const std::lock_guard lock(m_mutex);
    const QList<QString> ids = m_sessions.keys();
    for (const QString &id : ids)
        dropLocked(id);
}

void UploadSessions::purgeExpiredLocked()
{
    const auto now = std::chrono::steady_clock::now();
    QList<QString> expired;
    for (const UploadSession &session : std::as_const(m_sessions)) {
        // A session with a chunk in flight is never purged, so its staging file is not removed
        // while a write is under way.
        if (session.inFlight.isEmpty() && now - session.lastUsed > kIdleLimit)
            expired.append(session.id);
    }
    for (const QString &id : expired)
        dropLocked(id);
}

void UploadSessions::dropLocked(const QString &id)
{
    // The staging file is removed before the entry, while its path can still be read.
    QFile::remove(m_sessions.value(id).stagingFile);
    m_sessions.remove(id);
}

} // namespace qovtest::detail
