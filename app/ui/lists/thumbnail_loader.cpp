/*
 * Loads thumbnails for painted views. A request is queued, then started while fewer than
 * kMaxInFlight jobs run. It is read from a disk file named by the URL's hash when one exists,
 * otherwise downloaded, and decoded on a two-thread pool. The image returns to the GUI thread
 * through a queued call to finish, which caches the pixmap under a size-plus-URL key, writes fresh
 * downloads to disk, emits ready and pumps the queue. m_running holds a job from start to finish,
 * with a reply while downloading and a null one while decoding, so the limit covers both phases.
 */
#include "ui/lists/thumbnail_loader.h"

#include "net/certificate_pin.h"
#include "utils/local_paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Scales while reading (big JPEGs decode at a fraction of their size), then crops the middle:
// the painted square or tile is covered, nothing is stretched.
QImage readCovering(const QByteArray &bytes, QSize pixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize source = reader.size();
    if (source.isValid() && !source.isEmpty())
        reader.setScaledSize(source.scaled(pixels, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Formats that cannot scale while reading arrive full size and are scaled smoothly here.
    // Either way the middle is cut out: at 266×200 the crop starts 33 columns in.
    if (image.size() != pixels) {
        const QSize covering = image.size().scaled(pixels, Qt::KeepAspectRatioByExpanding);
        if (covering != image.size())
            image = image.scaled(covering, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = image.copy((image.width() - pixels.width()) / 2, (image.height() - pixels.height()) / 2, pixels.width(),
                           pixels.height());
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ThumbnailLoader::ThumbnailLoader(QString diskFolder, QObject *parent)
    : QObject(parent)
    , m_diskFolder(diskFolder.isEmpty() ? defaultDiskFolder() : std::move(diskFolder))
    , m_network(new QNetworkAccessManager(this))
    , m_memory(int(kMemoryBytes / 1024))
{
    m_pool.setMaxThreadCount(2);
    QDir().mkpath(m_diskFolder);
}

ThumbnailLoader::~ThumbnailLoader()
{
    // Emptying the queue first means nothing new starts while the replies are aborted, and
    // disconnecting first keeps each abort's finished signal from reaching this object's handler.
    m_queue.clear();
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_running)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
    // Decoders post their results to this object: they must be done before it goes.
    m_pool.waitForDone();
}

void ThumbnailLoader::trustPinned(std::function<QString()> pin)
{
    CertificatePin::guard(m_network, std::move(pin));
}

QString ThumbnailLoader::defaultDiskFolder()
{
    QString base = LocalPaths::env("LOCALAPPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(base).filePath(QStringLiteral("qov-client/thumbnails"));
}

QString ThumbnailLoader::key(const QString &url, QSize pixels)
{
    // The size leads the key, so one URL painted at two sizes caches two separate pixmaps, for
    // example under "96x96 " and "192x192 " followed by the URL.
    return QStringLiteral("%1x%2 ").arg(pixels.width()).arg(pixels.height()) + url;
}

QString ThumbnailLoader::diskPath(const QString &url) const
{
    // The disk file depends on the URL alone, so one downloaded original serves every painted
    // size.
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(m_diskFolder).filePath(QString::fromLatin1(hash));
}

QPixmap ThumbnailLoader::thumbnail(const QString &url, QSize pixels)
{
    if (url.isEmpty() || pixels.isEmpty() || m_failed.contains(url))
        return QPixmap();
    const QString id = key(url, pixels);
    // Only a memory hit returns a picture; every other path returns null, and the caller repaints
    // on ready.
    if (const QPixmap *cached = m_memory.object(id))
        return *cached;
    // Already running at this size: no second request, and ready will follow when it ends.
    if (m_running.contains(id))
        return QPixmap();
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                     [&](const Job &job) { return job.url == url && job.pixels == pixels; });
    // The newest wish first: what was painted last is what the user looks at.
    if (queued != m_queue.end())
        m_queue.erase(queued);
    // A job asked for again moves to the front instead of being queued twice.
    m_queue.push_front({url, pixels});
    pump();
    return QPixmap();
}

void ThumbnailLoader::keepOnly(const QSet<QString> &wanted)
{
    std::erase_if(m_queue, [&](const Job &job) { return !wanted.contains(job.url); });
    for (auto it = m_running.begin(); it != m_running.end();) {
        QNetworkReply *reply = it.value();
        // Decoding entries hold a null reply and are left to finish; only downloads of unwanted
        // URLs are aborted.
        if (reply && !wanted.contains(reply->url().toString())) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            it = m_running.erase(it);
        } else {
            ++it;
        }
    }
    pump();
}

void ThumbnailLoader::pump()
{
    // Decodes count toward kMaxInFlight too, so four decodes alone hold the queue back.
    while (!m_queue.empty() && m_running.size() < kMaxInFlight) {
        const Job job = m_queue.front();
        m_queue.pop_front();
        start(job);
    }
}

void ThumbnailLoader::start(const Job &job)
{
    const QString id = key(job.url, job.pixels);
    QFile cachedFile(diskPath(job.url));
    if (cachedFile.exists()) {
        // A disk hit is marked running with a null reply, so it takes a slot and a repeated
        // thumbnail call does not start it again.
        m_running.insert(id, nullptr);
        m_maxSeen = std::max(m_maxSeen, int(m_running.size()));
        const QString path = cachedFile.fileName();
        const Job copy = job;
        m_pool.start([this, copy, path] {
            QFile file(path);
            QByteArray bytes;
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            const QImage image = readCovering(bytes, copy.pixels);
            QMetaObject::invokeMethod(
                this, [this, copy, image] { finish(copy, image, QByteArray(), false); }, Qt::QueuedConnection);
        });
        return;
    }
    QNetworkRequest request{QUrl(job.url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    ++m_networkRequests;
    m_running.insert(id, reply);
    m_maxSeen = std::max(m_maxSeen, int(m_running.size()));
    connect(reply, &QNetworkReply::finished, this, [this, reply, job] {
        reply->deleteLater();
        const QString id = key(job.url, job.pixels);
        // The reply goes, but the entry stays until finish removes it, keeping the slot taken
        // through decoding.
        m_running.insert(id, nullptr); // still counted until decoded
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Any network error or any status other than 200 is a failure, so the URL lands in
        // m_failed for good.
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            finish(job, QImage(), QByteArray(), true);
            return;
        }
        decode(job, reply->readAll(), true);
    });
}

void ThumbnailLoader::decode(const Job &job, QByteArray bytes, bool fromNetwork)
{
    m_pool.start([this, job, bytes, fromNetwork] {
        const QImage image = readCovering(bytes, job.pixels);
        QMetaObject::invokeMethod(
            this, [this, job, image, bytes, fromNetwork] { finish(job, image, bytes, fromNetwork); },
            Qt::QueuedConnection);
    });
}

void ThumbnailLoader::finish(const Job &job, const QImage &image, const QByteArray &bytes, bool fromNetwork)
{
    m_running.remove(key(job.url, job.pixels));
    if (image.isNull()) {
        // A null image, from disk or network, marks the URL failed; ready is still emitted so the
        // view stops waiting on it.
        m_failed.insert(job.url);
    } else {
        auto *pixmap = new QPixmap(QPixmap::fromImage(image));
        // Cost is kilobytes plus one: a 200×200 ARGB image is 160000 bytes, costing 157; the plus
        // one keeps small images from costing zero.
        m_memory.insert(key(job.url, job.pixels), pixmap, int(image.sizeInBytes() / 1024) + 1);
        if (fromNetwork) {
            QSaveFile file(diskPath(job.url));
            // QSaveFile replaces the target only on commit, so a short write leaves no partial
            // file to be read later as a disk hit.
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
                file.commit();
        }
    }
    emit ready(job.url);
    // The slot freed above goes to the next queued job.
    pump();
}
