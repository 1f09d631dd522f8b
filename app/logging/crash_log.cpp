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
#include <QStringEncoder>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Set once by init() on the UI thread; Qt's message handler may read it from other threads.
std::atomic<bool> g_enabled{false};
QString g_filePath;
QtMessageHandler g_previousHandler = nullptr;

// Held while a line is written or the log rotated: lines from different threads never
// interleave, and two threads never both rotate it.
std::mutex g_writeMutex;
// The log, kept open for appending while it is on: opening it for every line cost more than
// the line.
std::unique_ptr<QFile> g_file;

// The log's size as far as this process knows: what it found when it opened the file and what
// it wrote since. Looked up in the file only once it passes the limit, not for every line.
qint64 g_size = 0;

bool openLog()
{
    g_file = std::make_unique<QFile>(g_filePath);
    if (g_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        g_size = g_file->size();
        return true;
    }
    g_file.reset();
    return false;
}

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
        base = kWindowsBuild ? QDir::tempPath() : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        base = QDir::toNativeSeparators(base);
    }
    return LocalPaths::join(LocalPaths::join(base, QStringLiteral("qov-client")), QStringLiteral("logs"));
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
    const std::lock_guard<std::mutex> lock(g_writeMutex);
    g_file.reset();
}

void CrashLog::init()
{
    disable();
    const QString dir = folder();
    if (dir.isEmpty() || !QDir().mkpath(dir) || !QFileInfo(dir).isWritable())
        return;
    const QString file = LocalPaths::join(dir, QStringLiteral("app.log"));
    const QFileInfo info(file);
    if (info.exists() && info.size() > kRotateAbove && !rotate(file))
        return;
    {
        // The log turns on only once its file is open for appending; the lines go to that handle.
        const std::lock_guard<std::mutex> lock(g_writeMutex);
        g_filePath = file;
        if (!openLog())
            return;
    }
    g_enabled = true;
    write(QStringLiteral("APP"),
          QStringLiteral("启动 v%1 pid=%2").arg(QStringLiteral(QOV_VERSION)).arg(QCoreApplication::applicationPid()));
}

void CrashLog::install()
{
    QtMessageHandler previous = qInstallMessageHandler(frameworkHandler);
    if (previous != frameworkHandler)
        g_previousHandler = previous;
}

namespace {

// Appends the timestamp in UTF-8, the form lines are written in.
void appendTimestamp(QByteArray &out)
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // The local date and time to the second change once a second: each is worked out once (the
    // time zone look-up cost more than the rest of a line).
    thread_local qint64 cachedSecond = -1;
    thread_local QByteArray cachedPrefix;
    const qint64 second = micros / 1000000;
    if (second != cachedSecond) {
        cachedPrefix = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8();
        cachedSecond = second;
    }
    const auto digits = [](char *at, int value) {
        at[0] = char('0' + value / 100);
        at[1] = char('0' + value / 10 % 10);
        at[2] = char('0' + value % 10);
    };
    char fraction[8] = {'.'};
    digits(fraction + 1, int(micros / 1000 % 1000));
    const int extra = int(micros % 1000);
    if (extra != 0)
        digits(fraction + 4, extra);
    // Copied, not shared: the line's own room stays for the rest of it.
    out.append(cachedPrefix.constData(), cachedPrefix.size());
    out.append(fraction, extra != 0 ? 7 : 4);
}

// Encodes `text` straight into the room reserved at the end of `out`.
void appendUtf8(QByteArray &out, QStringView text)
{
    // Stateless: a lone surrogate at the end is replaced, as toUtf8() does, not held back.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype at = out.size();
    out.resize(at + utf8.requiredSpace(text.size()));
    char *end = utf8.appendToBuffer(out.data() + at, text);
    out.truncate(end - out.constData());
}

} // namespace

QString CrashLog::timestamp()
{
    QByteArray stamp;
    appendTimestamp(stamp);
    return QString::fromUtf8(stamp);
}

void CrashLog::write(const QString &tag, const QString &message)
{
    if (!g_enabled)
        return;
    // Built in UTF-8 in one buffer: the transfer engine writes several lines for every file.
    QByteArray line;
    line.reserve(32 + 3 * (tag.size() + message.size())); // at most three bytes a unit
    appendTimestamp(line);
    line += " [";
    appendUtf8(line, tag);
    line += "] ";
    appendUtf8(line, message);
    line += '\n';
    // One unbuffered append per line.
    const std::lock_guard<std::mutex> lock(g_writeMutex);
    if (!g_file && !openLog())
        return;
    // Windows appends at the handle's own position: another process may have written since, so
    // there the size is always read from the file.
    if (g_size > kRotateAbove || kWindowsBuild)
        g_size = g_file->size();
    if (g_size > kRotateAbove) {
        // A long session rotates by the rule of the start. Another process may have rotated it
        // already: the file at the path then is a new, small one.
        g_file.reset();
        if (QFileInfo(g_filePath).size() > kRotateAbove)
            rotate(g_filePath);
        if (!openLog())
            return;
    } else if (kWindowsBuild) {
        g_file->seek(g_size);
    }
    const qint64 written = g_file->write(line);
    if (written > 0)
        g_size += written;
}

void CrashLog::error(const QString &tag, const QString &errorText, const std::optional<QString> &stack)
{
    write(tag, QStringLiteral("异常: ") + errorText);
    if (!stack)
        return;
    QStringList lines = stack->split(u'\n');
    if (lines.size() > kStackLines)
        lines.resize(kStackLines);
    write(tag, QStringLiteral("栈:\n    ") + lines.join(QStringLiteral("\n    ")));
}

void CrashLog::error(const QString &tag, const std::exception &error, const std::optional<QString> &stack)
{
    CrashLog::error(tag, errorText(error), stack);
}

void CrashLog::reportAsync(std::exception_ptr error)
{
    const QString text = errorText(error);
    CrashLog::error(QStringLiteral("ASYNC"), text);
    std::fprintf(stderr, "Unhandled error in an asynchronous task: %s\n", text.toLocal8Bit().constData());
}
