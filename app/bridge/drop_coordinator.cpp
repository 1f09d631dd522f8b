/*
 * Turns the host's drop batches into a filtered list for one callback. start() connects
 * NativeDrop's dropped signal, queued, to handle(). handle() logs the first names, keeps only
 * paths that name an existing file or folder, and passes them with the drop point to the callback
 * set by setOnDrop().
 */
#include "bridge/drop_coordinator.h"

#include "models/errors.h"
#include "logging/crash_log.h"
#include "bridge/native_drop.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr char kTag[] = "DROP";

} // namespace

DropCoordinator &DropCoordinator::instance()
{
    static DropCoordinator *coordinator = new DropCoordinator; // lives until the process ends
    return *coordinator;
}

QString DropCoordinator::shortName(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList pieces = path.split(separators);
    return pieces.isEmpty() ? path : pieces.last();
}

void DropCoordinator::start()
{
    if (m_started)
        return;
    // Set before the try, so a start that failed is not retried by a later call.
    m_started = true;
    CrashLog::write(kTag, QStringLiteral("启动拖放监听"));
    try {
        NativeDrop &drop = NativeDrop::instance();
        // Queued, so handle() runs later from the event loop and reads the drop point at that
        // time.
        connect(
            &drop, &NativeDrop::dropped, this,
            [this](const QStringList &paths) { handle(paths, NativeDrop::instance().lastDropPoint()); },
            Qt::QueuedConnection);
        drop.startPolling();
    } catch (const std::exception &error) {
        CrashLog::write(kTag, QStringLiteral("启动失败: ") + errorText(error));
    }
}

void DropCoordinator::handle(const QStringList &paths, std::optional<QPoint> at)
{
    if (paths.isEmpty())
        return;
    QStringList names;
    for (const QString &path : paths.mid(0, 3))
        names << shortName(path);
    // One pass: a "%1" inside a file name stays as it is.
    CrashLog::write(kTag, QStringLiteral("拖入 %1 项: %2%3")
                              .arg(QString::number(paths.size()), names.join(QStringLiteral(", ")),
                                   paths.size() > 3 ? QStringLiteral(" ...") : QString()));
    QStringList kept;
    int skipped = 0;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A path is kept only if it exists now. For example, with three paths where one was
        // deleted, two are handed on and one is counted as skipped.
        if (!path.isEmpty() && (info.isDir() || info.isFile()))
            kept << path;
        else
            ++skipped;
    }
    if (skipped > 0)
        CrashLog::write(kTag, QStringLiteral("跳过 %1 个不可用项").arg(skipped));
    // With no callback set, the batch is only logged. A batch where every path was skipped still
    // calls the callback, with an empty list.
    if (m_onDrop)
        m_onDrop(kept, at);
}
