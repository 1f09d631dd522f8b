#pragma once

#include "alist_test_server.h"

#include <QList>

#include <mutex>

namespace qovtest::detail {

class RequestLog
{
public:
    static constexpr qsizetype kBodyLimit = 64 * 1024;

    /// Stores the request and returns its ticket for a later appendBody.
    qint64 add(RecordedRequest request);
    /// Adds streamed body bytes to the request with that ticket (dropped once evicted).
    void appendBody(qint64 ticket, const char *data, size_t size);
    QList<RecordedRequest> all() const;
    void clear();
    void setLimit(int entries);

private:
    mutable std::mutex m_mutex;
    QList<RecordedRequest> m_entries;
    qint64 m_firstTicket = 0; ///< ticket of m_entries.first()
    int m_limit = 10000;
};

} // namespace qovtest::detail
