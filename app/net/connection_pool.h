#pragma once

#include <QMultiHash>
#include <QObject>
#include <QUrl>

class QAbstractSocket;

/// The idle kept connections of one manager's direct requests (downloads and large uploads), by
/// scheme, host and port.
class ConnectionPool final : public QObject
{
    Q_OBJECT

public:
    /// At most this many idle connections to one server are kept.
    static constexpr int kIdlePerServer = 6;

    using QObject::QObject;

    /// The key of `url`'s server: scheme, host and port.
    static QString keyOf(const QUrl &url);

    /// An open idle connection to `key`, now the caller's; null when there is none.
    QAbstractSocket *take(const QString &key);
    /// Keeps `socket` for the next request to `key` if it is still open; else disposes of it.
    void give(const QString &key, QAbstractSocket *socket);
    void clear();

private:
    QMultiHash<QString, QAbstractSocket *> m_idle;
};
