#pragma once

#include "net/rate_limit.h"

#include <QHash>
#include <QString>

/// How fast and over how many connections one session's transfers go: the speed limits each way
/// (shared by every running transfer), the connections one file may take, and the count of
/// connections open to each host.
struct TransferPace
{
    Q_DISABLE_COPY_MOVE(TransferPace)
    TransferPace() = default;

    /// Files at least this large are fetched in segments over several connections.
    static constexpr qint64 kSegmentedFrom = 16 * 1024 * 1024;
    static constexpr int kMaxConnectionsPerFile = 8;
    /// Connections of all segmented downloads to one host together: enough for the queue,
    /// never a flood (servers and storages ban clients that open more).
    static constexpr int kMaxConnectionsPerHost = 16;

    RateLimit download;
    RateLimit upload;
    /// "单个文件的连接数" (1–8).
    int connectionsPerFile = 4;

    /// Takes one of `host`'s connections when fewer than the cap are open; false otherwise.
    bool openConnection(const QString &host)
    {
        int &open = m_open[host];
        if (open >= kMaxConnectionsPerHost)
            return false;
        ++open;
        return true;
    }
    void closeConnection(const QString &host)
    {
        auto it = m_open.find(host);
        if (it != m_open.end() && --*it <= 0)
            m_open.erase(it);
    }

private:
    QHash<QString, int> m_open;
};
