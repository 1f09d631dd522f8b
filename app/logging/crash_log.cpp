#include "logging/crash_log.h"

#include "models/errors.h"
#include "utils/local_paths.h"
#include "version.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

// Set once by init() on the UI thread; Qt's message handler may read it from other threads.
std::atomic<bool> g_enabled{false};
QString g_filePath;
QtMessageHandler g_previousHandler = nullptr;

// Held while the log is rotated, so that two threads never both rotate it.
std::mutex g_rotateMutex;

// app.log becomes app.log.1 (replacing an older one); false when that fails.
bool rotate(const QString &file)
{
    const QString previous = file + QStringLiteral(".1");
    if (QFileInfo::exists(previous) && !QFile::remove(previous))
        return false;
    return QFile::rename(file, previous);
}

void frameworkHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        std::optional<QString> where;
        if (context.file)
            where = QStringLiteral("%1 (%2:%3)")
                        .arg(QString::fromUtf8(context.function ? context.function : "?"),
                             QString::fromUtf8(context.file), QString::number(context.line));
        CrashLog::error(CrashLog::kFrameworkTag, message, where);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

} // namespace

QString CrashLog::folder()
{
    QString base = LocalPaths::env("APPDATA");
    if (base.isEmpty()) {
        base = kWindowsBuild ? QDir::tempPath()
                             : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        base = QDir::toNativeSeparators(base);
    }
    return LocalPaths::join(LocalPaths::join(base, QStringLiteral("qov-client")),
                            QStringLiteral("logs"));
}

QString CrashLog::filePath()
{
    return g_filePath;
}

bool CrashLog::enabled()
{
    return g_enabled.load();
}

void CrashLog::disable()
{
    g_enabled = false;
}

void CrashLog::init()
{
    g_enabled = false;
    const QString dir = folder();
    if (dir.isEmpty() || !QDir().mkpath(dir) || !QFileInfo(dir).isWritable())
        return;
    const QString file = LocalPaths::join(dir, QStringLiteral("app.log"));
    const QFileInfo info(file);
    if (info.exists() && info.size() > kRotateAbove && !rotate(file))
        return;
    // Probe that the file can be appended to before turning the log on.
    QFile probe(file);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    probe.close();
    g_filePath = file;
    g_enabled = true;
    write(QStringLiteral("APP"), QStringLiteral("启动 v%1 pid=%2")
                                     .arg(QStringLiteral(QOV_VERSION))
                                     .arg(QCoreApplication::applicationPid()));
}

void CrashLog::install()
{
    QtMessageHandler previous = qInstallMessageHandler(frameworkHandler);
    if (previous != frameworkHandler)
        g_previousHandler = previous;
}

QString CrashLog::timestamp()
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    const qint64 micros = sinceEpoch.count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const int extra = static_cast<int>(micros % 1000);
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text;
}

void CrashLog::write(const QString &tag, const QString &message)
{
    if (!g_enabled)
        return;
    const QByteArray line = (timestamp() + QStringLiteral(" [") + tag + QStringLiteral("] ")
                             + message + u'\n')
                                .toUtf8();
    // One unbuffered append per line, so lines from different threads never interleave.
    QFile file(g_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    if (file.size() > kRotateAbove) {
        // A long session rotates by the rule of the start: one writer at a time decides, and it
        // looks again, since another thread may have rotated just before.
        file.close();
        {
            const std::lock_guard<std::mutex> lock(g_rotateMutex);
            if (QFileInfo(g_filePath).size() > kRotateAbove)
                rotate(g_filePath);
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
    }
    file.write(line);
}

void CrashLog::error(const QString &tag, const QString &errorText,
                     const std::optional<QString> &stack)
{
    write(tag, QStringLiteral("异常: ") + errorText);
    if (!stack)
        return;
    QStringList lines = stack->split(u'\n');
    if (lines.size() > kStackLines)
        lines.resize(kStackLines);
    write(tag, QStringLiteral("栈:\n    ") + lines.join(QStringLiteral("\n    ")));
}

void CrashLog::error(const QString &tag, const std::exception &error,
                     const std::optional<QString> &stack)
{
    CrashLog::error(tag, errorText(error), stack);
}

void CrashLog::reportAsync(std::exception_ptr error)
{
    const QString text = errorText(error);
    CrashLog::error(QStringLiteral("ASYNC"), text);
    std::fprintf(stderr, "Unhandled error in an asynchronous task: %s\n", text.toLocal8Bit().constData());
}
