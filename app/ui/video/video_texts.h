#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

/// The video player's words and numbers, apart from its widgets.
namespace VideoTexts {

inline QString kTimeout()
{
    return QCoreApplication::translate("VideoTexts", "连接超时（25 秒）。服务器可能无法直连本机，或该格式需要转码。");
}
inline QString kForbidden()
{
    return QCoreApplication::translate("VideoTexts", "服务器拒绝访问（403），直链可能已过期。");
}
inline QString kNotFound()
{
    return QCoreApplication::translate("VideoTexts", "文件不存在（404）。");
}
inline QString kNoDecoder()
{
    return QCoreApplication::translate("VideoTexts", "本机缺少该视频的解码器。");
}

/// "03:07" under an hour, "1:02:09" from an hour on.
QString formatTime(qint64 milliseconds);
/// 0.5 → "0.5x", 1.0 → "1.0x": at least one decimal.
QString speedLabel(double speed);
/// "  12 MB" after the name in the top bar; "" for an empty file.
QString sizeSuffix(qint64 bytes);

/// Why a start failed, in plain words. The playback component's text rarely carries the HTTP
/// status (GStreamer says the same for 403 and 404), so the status the link itself answered
/// with is read first when there is one.
QString explainError(const QString &componentText, std::optional<int> linkStatus);

} // namespace VideoTexts
