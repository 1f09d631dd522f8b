#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSize>

#include <functional>
#include <QThreadPool>

#include <deque>

class QNetworkAccessManager;
class QNetworkReply;

/// Thumbnails for the painted rows and tiles: fetched at most four at a time, decoded off the GUI
/// thread at the painted size, kept in memory (least recently used, bounded in bytes) and their
/// downloaded bytes on disk, so a folder opened again shows them without the network.
class ThumbnailLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailLoader)

public:
    static constexpr int kMaxInFlight = 4;
    static constexpr qint64 kMemoryBytes = 48LL * 1024 * 1024;

    /// `diskFolder` empty: the user's cache folder.
    explicit ThumbnailLoader(QString diskFolder = QString(), QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    /// The user's cache folder for thumbnails: LOCALAPPDATA when set, else the system's cache.
    static QString defaultDiskFolder();

    /// Pictures from a server whose own certificate the user trusted load as the API does:
    /// `pin` names the signed-in server's pin (see CertificatePin).
    void trustPinned(std::function<QString()> pin);

    /// The thumbnail when it is ready; otherwise asks for it and returns a null pixmap.
    /// `pixels` is the painted size in device pixels. Failed URLs are not asked for again.
    QPixmap thumbnail(const QString &url, QSize pixels);
    bool failed(const QString &url) const { return m_failed.contains(url); }
    /// Drops the waiting and running requests whose URL is not in `wanted`.
    void keepOnly(const QSet<QString> &wanted);
    int inFlight() const { return int(m_running.size()); }
    int waiting() const { return int(m_queue.size()); }
    int maxSeenInFlight() const { return m_maxSeen; }
    int networkRequests() const { return m_networkRequests; }

signals:
    void ready(const QString &url);

private:
    struct Job
    {
        QString url;
        QSize pixels;
    };

    static QString key(const QString &url, QSize pixels);
    QString diskPath(const QString &url) const;
    void pump();
    void start(const Job &job);
    void decode(const Job &job, QByteArray bytes, bool fromNetwork);
    void finish(const Job &job, const QImage &image, const QByteArray &bytes, bool fromNetwork);

    QString m_diskFolder;
    QNetworkAccessManager *m_network = nullptr;
    QThreadPool m_pool;
    QCache<QString, QPixmap> m_memory;
    std::deque<Job> m_queue;
    QHash<QString, QPointer<QNetworkReply>> m_running; ///< by key; a null reply: decoding
    QSet<QString> m_failed;
    int m_maxSeen = 0;
    int m_networkRequests = 0;
};
