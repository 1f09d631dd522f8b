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

    /// Ends `owner`'s use of `socket`: back to `pool` for `key` when `keep` (and there is a
    /// pool), else closed and deleted once the signal that may be running has returned.
    static void letGo(ConnectionPool *pool, const QString &key, QAbstractSocket *socket, QObject *owner, bool keep);

private:
    QMultiHash<QString, QAbstractSocket *> m_idle;
};
