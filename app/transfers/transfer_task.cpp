/*
 * Turns a transfer task's raw fields into display text and derived values: kind and state names,
 * byte and speed sizes, a progress fraction, time left, a status line and the time since it
 * finished. The free formatters feed the member texts, and statusText combines speedText and
 * etaText for a running transfer. The paths join targetDir and name by kind, so a task yields only
 * one of savedPath and remotePath. Times are measured with QDateTime::secsTo against a
 * caller-given now.
 */
#include "transfers/transfer_task.h"

#include "utils/local_paths.h"
#include "utils/remote_paths.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Fixed-point text, rounded half away from zero.
QString fixed(double value, int decimals)
{
    // The value is rounded before QString::number formats it, so halves go away from zero: 2.5
    // with 0 decimals gives round(2.5) = 3, "3", and -2.5 gives "-3".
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
    // Reached only for a value outside the six enumerators; it yields an empty string.
    return {};
}

QString formatBytes(qint64 bytes)
{
    const double n = double(bytes);
    // The thresholds are powers of 1024: 1536 bytes is 1.5 KB and prints as "2 KB" with no
    // decimals, while 1572864 bytes prints as "1.5 MB". Negative counts fall through to the plain
    // "B" form.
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
    // There is no GB/s tier: 2 GiB/s prints as "2048.0 MB/s".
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
    // An unknown or zero size gives 0 rather than dividing by zero; qBound caps an overshoot, so
    // 150 of 100 bytes gives 1.0.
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
    // Seconds left are the bytes left divided by bytes per second. For example, 6 MiB left at 1
    // MiB/s gives 6 s, and a count past size gives a negative value that takes the under-a-second
    // text.
    const double remaining = double(size - transferred) / speed;
    if (remaining < 1)
        //: Time left of a running transfer
        return QCoreApplication::translate("TransferTask", "剩余不到 1 秒");
    if (remaining < 60) {
        // Under a minute the seconds round to nearest, while longer spans round up, so 90 s shows
        // 2 minutes and 5400 s shows 2 hours; %n selects the translation's plural form.
        const int seconds = int(std::round(remaining));
        return QCoreApplication::translate("TransferTask", "剩余 %n 秒", nullptr, seconds);
    }
    if (remaining < 3600) {
        const int minutes = int(std::ceil(remaining / 60));
        return QCoreApplication::translate("TransferTask", "剩余约 %n 分钟", nullptr, minutes);
    }
    const int hours = int(std::ceil(remaining / 3600));
    return QCoreApplication::translate("TransferTask", "剩余约 %n 小时", nullptr, hours);
}

QString TransferTask::statusText() const
{
    switch (state) {
    case TransferState::Waiting:
        //: A transfer's state in its row
        return QCoreApplication::translate("TransferTask", "排队中…");
    case TransferState::Transferring: {
        // Either part may be empty, and with zero speed both are, so the line is then empty.
        QStringList parts;
        for (const QString &part : {speedText(), etaText()}) {
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(QStringLiteral(" · "));
    }
    case TransferState::Paused:
        // With nothing transferred yet a bare paused text is shown; otherwise it shows bytes done
        // of size.
        if (transferred < 1)
            //: A transfer's state in its row
            return QCoreApplication::translate("TransferTask", "已暂停");
        //: A paused transfer's state; %1/%2: bytes done of its size
        return QCoreApplication::translate("TransferTask", "已暂停 · %1/%2")
            .arg(formatBytes(transferred), formatBytes(size));
    case TransferState::Success:
        //: A transfer's state in its row
        return QCoreApplication::translate("TransferTask", "已完成");
    case TransferState::Failed:
        //: A transfer's state in its row
        return error.value_or(QCoreApplication::translate("TransferTask", "失败"));
    case TransferState::Canceled:
        //: A transfer's state in its row
        return QCoreApplication::translate("TransferTask", "已取消");
    }
    return {};
}

QString TransferTask::timeText(const QDateTime &now) const
{
    if (!finishedAt)
        return {};
    // The value is positive when finishedAt lies before now, and a future finish time takes the
    // just-now text. Checks run from <60 to <3600 to ≥86400, so 7200 s gives 2 hours and 90000 s
    // gives 1 day.
    const qint64 seconds = finishedAt->secsTo(now);
    const int minutes = int(seconds / 60);
    const int hours = int(seconds / 3600);
    const int days = int(seconds / 86400);
    if (seconds < 60)
        //: When a transfer finished: less than a minute ago
        return QCoreApplication::translate("TransferTask", "刚刚");
    if (seconds < 3600)
        return QCoreApplication::translate("TransferTask", "%n 分钟前", nullptr, minutes);
    if (seconds >= 86400)
        return QCoreApplication::translate("TransferTask", "%n 天前", nullptr, days);
    return QCoreApplication::translate("TransferTask", "%n 小时前", nullptr, hours);
}
