#include "transfers/transfer_task.h"

#include "utils/local_paths.h"
#include "utils/remote_paths.h"

#include <cmath>

namespace {

// Fixed-point text, rounded half away from zero.
QString fixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return QString::number(rounded, 'f', decimals);
}

} // namespace

QString kindName(TransferKind kind)
{
    return kind == TransferKind::Download ? QStringLiteral("download") : QStringLiteral("upload");
}

QString stateName(TransferState state)
{
    switch (state) {
    case TransferState::Waiting:
        return QStringLiteral("waiting");
    case TransferState::Transferring:
        return QStringLiteral("transferring");
    case TransferState::Paused:
        return QStringLiteral("paused");
    case TransferState::Success:
        return QStringLiteral("success");
    case TransferState::Failed:
        return QStringLiteral("failed");
    case TransferState::Canceled:
        return QStringLiteral("canceled");
    }
    return {};
}

QString formatBytes(qint64 bytes)
{
    const double n = double(bytes);
    if (bytes >= 1073741824)
        return fixed(n / 1024 / 1024 / 1024, 2) + QStringLiteral(" GB");
    if (bytes >= 1048576)
        return fixed(n / 1024 / 1024, 1) + QStringLiteral(" MB");
    if (bytes >= 1024)
        return fixed(n / 1024, 0) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}

QString formatSpeed(double v)
{
    if (v >= 1048576)
        return fixed(v / 1024 / 1024, 1) + QStringLiteral(" MB/s");
    if (v >= 1024)
        return fixed(v / 1024, 0) + QStringLiteral(" KB/s");
    return fixed(v, 0) + QStringLiteral(" B/s");
}

bool TransferTask::isUnfinished() const
{
    return state == TransferState::Waiting || state == TransferState::Transferring || state == TransferState::Paused;
}

QString TransferTask::savedPath() const
{
    if (kind != TransferKind::Download)
        return {};
    return LocalPaths::join(targetDir, name);
}

QString TransferTask::remotePath() const
{
    if (kind != TransferKind::Upload)
        return {};
    return RemotePaths::child(targetDir, name);
}

double TransferTask::progress() const
{
    if (size <= 0)
        return 0;
    return qBound(0.0, double(transferred) / double(size), 1.0);
}

QString TransferTask::speedText() const
{
    if (state == TransferState::Transferring && speed > 0)
        return formatSpeed(speed);
    return {};
}

QString TransferTask::etaText() const
{
    if (state != TransferState::Transferring || speed <= 0)
        return {};
    const double remaining = double(size - transferred) / speed;
    if (remaining < 1)
        return QStringLiteral("剩余不到 1 秒");
    if (remaining < 60)
        return QStringLiteral("剩余 %1 秒").arg(fixed(remaining, 0));
    if (remaining < 3600)
        return QStringLiteral("剩余约 %1 分钟").arg(qint64(std::ceil(remaining / 60)));
    return QStringLiteral("剩余约 %1 小时").arg(qint64(std::ceil(remaining / 3600)));
}

QString TransferTask::statusText() const
{
    switch (state) {
    case TransferState::Waiting:
        return QStringLiteral("排队中…");
    case TransferState::Transferring: {
        QStringList parts;
        for (const QString &part : {speedText(), etaText()}) {
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(QStringLiteral(" · "));
    }
    case TransferState::Paused:
        if (transferred < 1)
            return QStringLiteral("已暂停");
        return QStringLiteral("已暂停 · ") + formatBytes(transferred) + u'/' + formatBytes(size);
    case TransferState::Success:
        return QStringLiteral("已完成");
    case TransferState::Failed:
        return error.value_or(QStringLiteral("失败"));
    case TransferState::Canceled:
        return QStringLiteral("已取消");
    }
    return {};
}

QString TransferTask::timeText(const QDateTime &now) const
{
    if (!finishedAt)
        return {};
    const qint64 seconds = finishedAt->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("刚刚");
    if (seconds < 3600)
        return QStringLiteral("%1 分钟前").arg(seconds / 60);
    if (seconds >= 86400)
        return QStringLiteral("%1 天前").arg(seconds / 86400);
    return QStringLiteral("%1 小时前").arg(seconds / 3600);
}
