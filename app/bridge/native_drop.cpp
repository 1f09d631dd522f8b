/*
 * Binds the host's exported drop functions by name and drains its queue. poll() asks for the
 * count, has the host fill that many UTF-16 pointers, copies the non-empty ones, frees them on the
 * host's side, then emits dropped(). startPolling() repeats this on a timer. dragOut() hands the
 * host a JSON list of paths.
 */
#include "bridge/native_drop.h"

#include "models/errors.h"
#include "platform/process_symbols.h"
#include "logging/crash_log.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

NativeDrop &NativeDrop::instance()
{
    static NativeDrop *drop = new NativeDrop; // lives until the process ends
    return *drop;
}

void NativeDrop::bind()
{
    // Binding is skipped only when all three were found. Any other state looks all three up again.
    if (m_count && m_take && m_free)
        return;
    m_count = reinterpret_cast<CountFn>(ProcessSymbols::find("qov_drop_count"));
    m_take = reinterpret_cast<TakeFn>(ProcessSymbols::find("qov_take_drops"));
    m_free = reinterpret_cast<FreeFn>(ProcessSymbols::find("qov_free_drop_strings"));
    // A missing export throws here, so poll() never calls through a null pointer.
    if (!m_count || !m_take || !m_free)
        throw QovError(
            QStringLiteral("找不到宿主程序的拖放接口 qov_drop_count / qov_take_drops / qov_free_drop_strings"));
}

void NativeDrop::startPolling()
{
    bind();
    // A second call only rebinds; the timer is created once.
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(kPollPeriod);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // No exception leaves the slot: it goes to the asynchronous error log and the timer keeps
        // running.
        try {
            poll();
        } catch (...) {
            CrashLog::reportAsync(std::current_exception());
        }
    });
    m_timer->start();
    // The first poll runs at once rather than after 200 ms. Unlike the timer's polls, its
    // exceptions reach the caller.
    poll();
}

QStringList NativeDrop::poll()
{
    bind();
    const std::int32_t n = m_count();
    if (n <= 0)
        return {};
    // Sized from the count. The host's return value k says how many slots it filled, and only
    // those are read.
    std::vector<const char16_t *> pointers(static_cast<std::size_t>(n), nullptr);
    const std::int32_t k = m_take(pointers.data(), n);
    QStringList paths;
    for (std::int32_t i = 0; i < k; ++i) {
        if (!pointers[i])
            continue;
        const QString path = QString::fromUtf16(pointers[i]);
        if (!path.isEmpty())
            paths << path;
    }
    // Read before the host lets them go.
    m_free();
    if (!paths.isEmpty())
        emit dropped(paths);
    return paths;
}

std::optional<QPoint> NativeDrop::lastDropPoint() const
{
    // Optional: a host without it still takes drops, into the folder shown.
    using PointFn = std::int32_t (*)(std::int32_t *, std::int32_t *);
    // Looked up on every call instead of being bound, since the export is optional. Any result
    // other than 1 means no point.
    const auto pointFn = reinterpret_cast<PointFn>(ProcessSymbols::find("qov_last_drop_point"));
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!pointFn || pointFn(&x, &y) != 1)
        return std::nullopt;
    return QPoint(x, y);
}

QCoro::Task<int> NativeDrop::dragOut(QStringList paths)
{
    if (paths.isEmpty())
        co_return -1;
    const auto dragOutFn = reinterpret_cast<DragOutFn>(ProcessSymbols::find("qov_start_drag_out"));
    if (!dragOutFn)
        throw QovError(tr("找不到宿主程序的拖出接口 qov_start_drag_out"));
    // The paths go as one compact UTF-8 JSON array, e.g. ["C:/a.txt"]. The host's integer result
    // is returned unchanged.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
    co_return int(dragOutFn(json.constData()));
}
