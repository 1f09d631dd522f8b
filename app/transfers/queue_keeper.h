#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class TransferManager;

/// Keeps a queue's journal (QueueJournal) in step with it: written within a tenth of a second
/// when a task comes, goes or changes state, at most once a second while only progress moves,
/// and when the keeper goes (a logout or a quit).
class QueueKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueKeeper)

public:
    static constexpr int kProgressEveryMs = 1000;
    static constexpr int kStateDelayMs = 100;

    QueueKeeper(TransferManager &manager, QString baseUrl, QString user, QObject *parent = nullptr);
    ~QueueKeeper() override;

    const QString &path() const { return m_path; }
    /// Gives the journal's tasks to the queue (unfinished ones paused); how many are unfinished.
    int restore();
    /// Writes the journal now.
    void saveNow();
    /// The queue goes without a journal: the file is removed and nothing more is written.
    void forget();

private:
    void changed();
    /// Writes when a task came, went or changed state, or a second of progress is up.
    void look();
    /// Which tasks there are and in which state: a change of it is written at once.
    QString shape() const;

    TransferManager &m_manager;
    QString m_baseUrl;
    QString m_user;
    QString m_path;
    QString m_lastShape;
    QElapsedTimer m_sinceSave;
    QTimer m_later;
    bool m_forgotten = false;
    /// How long after a change the queue is looked at (longer for a queue slow to write).
    int m_delayMs = kStateDelayMs;
};
