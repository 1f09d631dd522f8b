#pragma once

#include "models/file_item.h"
#include "net/cancel_token.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

enum class TransferKind { Download, Upload };
/// In this order; waiting, transferring and paused are unfinished.
enum class TransferState { Waiting, Transferring, Paused, Success, Failed, Canceled };

QString kindName(TransferKind kind);
QString stateName(TransferState state);

/// One file transfer of the queue. Runs hold it by shared pointer and keep working on it even
/// after it left the list.
struct TransferTask
{
    QString id;
    QString name;
    QString sourcePath; ///< download: remote file; upload: local file
    QString targetDir; ///< download: local folder; upload: remote folder
    TransferKind kind = TransferKind::Download;
    qint64 size = 0;
    qint64 transferred = 0;
    TransferState state = TransferState::Waiting;
    std::optional<QString> error;
    /// The raw detail of the last failure (status line, the server's own words) for the
    /// task's details; empty when there is none beyond `error`.
    QString errorDetail;
    /// The shortest wait before the next automatic attempt (a server's Retry-After).
    std::chrono::seconds retryNoSooner{0};
    std::optional<QDateTime> finishedAt; ///< UTC: only the time since is shown
    double speed = 0;
    std::shared_ptr<CancelToken> cancelToken;
    bool pauseRequested = false;
    int attempts = 0;
    /// What the run before an automatic retry failed with: the same words again end the retries.
    QString failedBefore;
    bool openWhenDone = false;
    /// A download of a whole folder: its run lists the folder and queues the files.
    bool isFolder = false;
    /// Upload: the last run sent every body byte, so the file may be on the server already.
    bool bodySent = false;
    /// Download: the file at savedPath() is this task's own (it may replace it).
    bool ownsTarget = false;
    /// The user chose to put this one over the file of its name: an upload safely (see
    /// uploadFile), a download by its final rename.
    bool replaceExisting = false;
    /// Upload: the server refused it because the name was taken after the check; the file that
    /// holds it as far as a look could tell (a look that failed leaves an item without size).
    /// Waits for TransferManager::settleConflict().
    std::optional<FileItem> takenBy;
    /// Download: the local path reserved for it (compared by LocalNames::targetKey).
    QString reservedKey;
    /// Download: the remote file's size and time as listed when it was queued ("" when the
    /// lister did not say); a run without a partial file starts from them, not from a new look.
    qint64 listedSize = -1;
    QString listedModified;

    bool isUnfinished() const;
    bool isFinished() const { return !isUnfinished(); }
    /// download: the local file it produces; upload: "".
    QString savedPath() const;
    /// upload: the remote file it produces; download: "".
    QString remotePath() const;
    double progress() const;
    QString speedText() const;
    QString etaText() const;
    QString statusText() const;
    QString timeText(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
};

/// "1.00 GB", "1.0 MB", "2 KB", "500 B".
QString formatBytes(qint64 bytes);
/// "1.0 MB/s", "2 KB/s", "0 B/s".
QString formatSpeed(double bytesPerSecond);
