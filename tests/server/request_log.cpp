/*
 * Keeps a bounded, mutex-guarded log of recorded requests, each addressed by a ticket that counts
 * every request ever added. add stores a request and returns its ticket, and appendBody later adds
 * streamed body bytes through that ticket. Eviction and clear move the first ticket forward, so a
 * stale ticket falls outside the list and is ignored. Stored bodies stop at kBodyLimit bytes,
 * while bodySize keeps counting every byte.
 */
#include "request_log.h"

namespace qovtest {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // Returns the first header matching case-insensitively. A missing header gives an empty value
    // that looks the same as an empty header, which is why hasHeader exists.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

namespace detail {

qint64 RequestLog::add(RecordedRequest request)
{
    std::lock_guard lock(m_mutex);
    if (request.body.size() > kBodyLimit)
        request.body.truncate(kBodyLimit);
    m_entries.append(std::move(request));
    while (m_entries.size() > m_limit) {
        m_entries.removeFirst();
        ++m_firstTicket;
    }
    // The newest entry's ticket: with a first ticket of 5 and three entries, the request just
    // added gets 7.
    return m_firstTicket + m_entries.size() - 1;
}

void RequestLog::appendBody(qint64 ticket, const char *data, size_t size)
{
    std::lock_guard lock(m_mutex);
    // For example, ticket 7 with a first ticket of 5 is index 2. A ticket evicted or cleared
    // earlier gives a negative index and its bytes are dropped.
    const qint64 index = ticket - m_firstTicket;
    if (index < 0 || index >= m_entries.size())
        return;
    RecordedRequest &entry = m_entries[index];
    entry.bodySize += qint64(size);
    // bodySize has already counted the whole chunk, so it shows the full body length even when the
    // stored bytes are cut at the limit.
    const qsizetype room = kBodyLimit - entry.body.size();
    if (room > 0)
        entry.body.append(data, std::min<qsizetype>(room, qsizetype(size)));
}

QList<RecordedRequest> RequestLog::all() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    // Tickets keep rising across a clear, so a request still streaming its body after the clear
    // writes nowhere instead of into a newer entry.
    m_firstTicket += m_entries.size();
    m_entries.clear();
}

void RequestLog::setLimit(int entries)
{
    std::lock_guard lock(m_mutex);
    // A zero or negative limit becomes 1, and the oldest entries beyond the new limit are evicted
    // at once.
    m_limit = std::max(1, entries);
    while (m_entries.size() > m_limit) {
        m_entries.removeFirst();
        ++m_firstTicket;
    }
}

} // namespace detail
} // namespace qovtest
