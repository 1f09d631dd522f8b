/*
 * Turns player values into the strings the video screens show: clock times, speed labels, a
 * file-size suffix and a readable reason for a failed start. explainError checks the link's own
 * HTTP status before it matches words in the component's message, so a known 403 or 404 wins over
 * a vague decoder text.
 */
#include "ui/video/video_texts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace VideoTexts {

QString formatTime(qint64 milliseconds)
{
    // Negative input counts as zero. Example: 3725000 ms gives 3725 s, which is 1 hour, 2 minutes
    // and 5 seconds, so "1:02:05".
    const qint64 total = std::max<qint64>(0, milliseconds) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 seconds = total % 60;
    const QString tail = QStringLiteral("%1:%2").arg(minutes, 2, 10, QChar(u'0')).arg(seconds, 2, 10, QChar(u'0'));
    return hours > 0 ? QString::number(hours) + u':' + tail : tail;
}

QString speedLabel(double speed)
{
    // QString::number drops a trailing ".0", so 2.0 comes out as "2" and gets ".0" back here,
    // while 1.25 stays "1.25".
    QString number = QString::number(speed);
    if (!number.contains(u'.'))
        number += QStringLiteral(".0");
    return number + u'x';
}

QString sizeSuffix(qint64 bytes)
{
    if (bytes < 1)
        return QString();
    // Rounded to whole mebibytes: 12582912 bytes gives "  12 MB", and any file under 524288 bytes
    // shows "  0 MB".
    return QStringLiteral("  %1 MB").arg(qint64(std::llround(double(bytes) / 1048576.0)));
}

QString explainError(const QString &componentText, std::optional<int> linkStatus)
{
    // A status the link itself answered with is trusted before any wording in the component's
    // text.
    if (linkStatus == 403)
        return kForbidden();
    if (linkStatus == 404)
        return kNotFound();
    if (componentText.contains(u"403"))
        return kForbidden();
    if (componentText.contains(u"404"))
        return kNotFound();
    static const QStringList decoderHints{QStringLiteral("MediaCodec"),     QStringLiteral("decoder"),
                                          QStringLiteral("ExoPlayer"),      QStringLiteral("Unsupported"),
                                          QStringLiteral("missing plugin"), QStringLiteral("No decoder"),
                                          QStringLiteral("not supported")};
    for (const QString &hint : decoderHints) {
        if (componentText.contains(hint, Qt::CaseInsensitive))
            return kNoDecoder();
    }
    // The link answered with its bytes, so the component could not read what it got.
    if (linkStatus && (*linkStatus == 200 || *linkStatus == 206))
        return kNoDecoder();
    // When nothing matched, the component's own text is shown, with its first "QMediaPlayer."
    // removed and surrounding spaces trimmed.
    QString text = componentText;
    const QString controllerPrefix = QStringLiteral("QMediaPlayer.");
    const qsizetype at = text.indexOf(controllerPrefix);
    if (at >= 0)
        text.remove(at, controllerPrefix.size());
    return text.trimmed();
}

} // namespace VideoTexts
