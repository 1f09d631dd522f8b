/*
 * Makes 144-pixel-wide JPEG previews: pictures are decoded with QImageReader, videos through one
 * frame taken by an ffmpeg process, and both are scaled and encoded the same way. Results are
 * cached by local path, modification time and size, so a changed file gets a new entry while an
 * unchanged one is served from memory. The mutex guards only the cache lookup and insert; decoding
 * runs unlocked, so two callers may build the same preview at once and the later insert wins.
 */
#include "thumbnails.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

namespace qovtest::detail {

namespace {

// When the cache holds this many entries it is emptied as a whole before the next insert, so
// memory stays bounded without any eviction order.
constexpr int kCacheEntries = 256;

// Fills *error and returns nullopt when ffmpeg cannot be found or neither attempt yields a frame;
// otherwise returns the JPEG bytes ffmpeg wrote to its standard output.
std::optional<QByteArray> videoFrame(const QString &localPath, QString *error)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = QStringLiteral("exec: \"ffmpeg\": executable file not found in $PATH");
        return std::nullopt;
    }
    // A second in, unless the clip is shorter than that.
    for (const char *position : {"1", "0"}) {
        QProcess process;
        process.start(ffmpeg,
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                       QString::fromLatin1(position), QStringLiteral("-i"), localPath, QStringLiteral("-frames:v"),
                       QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2"), QStringLiteral("-vcodec"),
                       QStringLiteral("mjpeg"), QStringLiteral("pipe:1")});
        // A run that takes over 30 seconds is killed and waited for, so no process outlives its
        // QProcess, and the next position is tried.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            continue;
        }
        const QByteArray frame = process.readAllStandardOutput();
        // Exit code 0 with an empty output also counts as a failure, so a clip shorter than a
        // second falls through to position 0.
        if (process.exitCode() == 0 && !frame.isEmpty())
            return frame;
        *error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    }
    // The generic text is used only when no attempt left any stderr output, e.g. when both runs
    // timed out.
    if (error->isEmpty())
        *error = QStringLiteral("failed to take a video snapshot");
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> Thumbnailer::thumbnail(const QString &localPath, bool isVideo, qint64 mtimeNanos, qint64 size,
                                                 QString *error)
{
    // Modification time and size are part of the key: a file rewritten under the same path, e.g.
    // size 100 then 120, misses the cache and is decoded again.
    const QString key = QStringLiteral("%1|%2|%3").arg(localPath).arg(mtimeNanos).arg(size);
    {
        std::lock_guard lock(m_mutex);
        // A hit is returned without touching the file on disk.
        const auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
    }

    QImage image;
    if (isVideo) {
        const auto frame = videoFrame(localPath, error);
        if (!frame)
            return std::nullopt;
        image = QImage::fromData(*frame);
    } else {
        QImageReader reader(localPath);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        // Let the decoder scale big pictures down instead of decoding every pixel.
        if (full.isValid() && full.width() > kWidth * 2)
            reader.setScaledSize(full.scaled(kWidth * 2, full.height(), Qt::KeepAspectRatio));
        image = reader.read();
    }
    // Also reached when ffmpeg produced bytes that do not decode as an image.
    if (image.isNull()) {
        *error = QStringLiteral("image: unknown format");
        return std::nullopt;
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Converting to RGB32 drops any alpha channel before the JPEG encoder, at quality 85; the
    // height follows the aspect ratio.
    image.scaledToWidth(kWidth, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32)
        .save(&buffer, "JPEG", 85);

    std::lock_guard lock(m_mutex);
    if (m_cache.size() >= kCacheEntries)
        m_cache.clear();
    m_cache.insert(key, jpeg);
    return jpeg;
}

} // namespace qovtest::detail
