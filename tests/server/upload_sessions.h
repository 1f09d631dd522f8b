#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class QTemporaryDir;

// Chunked, resumable uploads (/api/fs/multipart/*): the sessions, the chunks each holds, and
// the staging files the chunks are written into, in a private folder outside every storage.
namespace qovtest::detail {

struct UploadSession
{
    QString id;
    int userId = 0;
    QString absPath; ///< the target, base path joined
    QString clientPath; ///< File-Path as the client sent it, decoded
    qint64 size = 0;
    qint64 chunkSize = 0;
    int totalChunks = 0;
    QList<bool> held;
    QSet<int> inFlight;
    int attempt = 1;
    bool overwrite = true;
    qint64 mtimeMillis = 0; ///< 0: the time of completion
    QString stagingFile;
    std::chrono::steady_clock::time_point lastUsed;
    quint64 serial = 0; ///< order of opening

    /// Chunks held from index 0 on without a gap.
    int frontier() const;
    int missing() const;
    qint64 chunkLength(int index) const;
    QJsonObject json() const;
};

/// What a chunk request may do.
struct ChunkClaim
{
    enum class Outcome { Granted, NotFound, BadIndex, InFlight, WindowFull } outcome = Outcome::NotFound;
    qint64 offset = 0;
    qint64 length = 0;
    QString stagingFile;
};

class UploadSessions
{
public:
    static constexpr qint64 kMinChunkSize = 1024 * 1024;
    static constexpr int kWindow = 8; ///< chunks past the frontier a session takes
    static constexpr auto kIdleLimit = std::chrono::minutes(30);

    UploadSessions();
    ~UploadSessions(); ///< staging files go with the store

    void configure(bool enabled, qint64 maxChunkSize);
    bool enabled() const { return m_enabled.load(); }
    qint64 maxChunkSize() const { return m_maxChunkSize.load(); }

    /// The user's unexpired session for the same target, size and chunk size, taken up again
    /// (attempt + 1), or a new one; "" in *error unless the staging file could not be made.
    UploadSession open(const UploadSession &wanted, QString *error);
    std::optional<UploadSession> find(const QString &id, int userId);
    /// The newest session of the user for the target and size.
    std::optional<UploadSession> findByTarget(int userId, const QString &absPath, qint64 size);
    ChunkClaim claim(const QString &id, int userId, int index);
    /// Ends a granted claim; `received` when the whole chunk is in the staging file.
    std::optional<UploadSession> release(const QString &id, int index, bool received);
    /// Ends the session and removes its staging file (unless it was moved away).
    bool end(const QString &id, int userId);
    /// Every session expires now.
    void expireAll();

private:
    void purgeExpiredLocked();
    void dropLocked(const QString &id);

    std::mutex m_mutex;
    QHash<QString, UploadSession> m_sessions;
    std::unique_ptr<QTemporaryDir> m_staging;
    quint64 m_opened = 0;
    std::atomic<bool> m_enabled = true;
    std::atomic<qint64> m_maxChunkSize = 10 * 1024 * 1024;
};

} // namespace qovtest::detail
