#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace qovtest::detail {

/// Small JPEG previews of pictures and videos (a frame taken with ffmpeg), cached by file
/// version. Like the Local driver's, they are 144 pixels wide.
class Thumbnailer
{
public:
    static constexpr int kWidth = 144;

    /// The JPEG bytes, or nullopt with *error set when the file can't be turned into one.
    std::optional<QByteArray> thumbnail(const QString &localPath, bool isVideo, qint64 mtimeNanos, qint64 size,
                                        QString *error);

private:
    std::mutex m_mutex;
    QHash<QString, QByteArray> m_cache;
};

} // namespace qovtest::detail
