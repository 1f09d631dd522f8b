#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTimer>

#include <optional>

/// The application side of the host's drop queue: polls it every 200 ms and publishes each batch
/// of dropped paths; starts drag-outs. Process-wide; the host's exports are bound at first use.
class NativeDrop final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPollPeriod{200};

    static NativeDrop &instance();

    /// Starts the poll timer once (and polls at once); throws when the exports are missing.
    void startPolling();
    /// Takes what the host queued; a non-empty batch is also published through dropped().
    QStringList poll();
    /// Where in the main window the newest drop landed, when the host tells.
    std::optional<QPoint> lastDropPoint() const;
    /// -1 for no paths, else the host's HRESULT; returns when the drag has ended.
    QCoro::Task<int> dragOut(QStringList paths);

signals:
    void dropped(const QStringList &paths);

private:
    NativeDrop() = default;
    void bind();

    using CountFn = std::int32_t (*)();
    using TakeFn = std::int32_t (*)(const char16_t **, std::int32_t);
    using FreeFn = void (*)();
    using DragOutFn = std::int32_t (*)(const char *);

    CountFn m_count = nullptr;
    TakeFn m_take = nullptr;
    FreeFn m_free = nullptr;
    QTimer *m_timer = nullptr;
};
