#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <optional>

/// Listens to the host's drops for the whole application: keeps the paths that exist, logs,
/// and hands them to the home page's upload.
class DropCoordinator final : public QObject
{
    Q_OBJECT

public:
    static DropCoordinator &instance();

    /// Once; without the host's exports it logs "启动失败: …" and drops are not handled.
    void start();
    /// The paths that exist, and where in the main window they were dropped when the host tells.
    using OnDrop = std::function<void(const QStringList &paths, std::optional<QPoint> inWindow)>;
    void setOnDrop(OnDrop onDrop) { m_onDrop = std::move(onDrop); }
    bool hasOnDrop() const { return bool(m_onDrop); }
    bool started() const { return m_started; }

    /// One batch: log, keep what exists, hand on.
    void handle(const QStringList &paths, std::optional<QPoint> at = std::nullopt);

    /// The last element of a path split at "\" and "/".
    static QString shortName(const QString &path);

private:
    DropCoordinator() = default;

    OnDrop m_onDrop;
    bool m_started = false;
};
