/*
 * Throttles bodies in two steps. wait first holds a piece until the answer's running byte count
 * fits its own rate since it started. It then books the piece on a line shared under a mutex, so
 * pieces from all answers queue behind each other at the total rate.
 */
#include "body_pace.h"

#include "server_core.h"

#include <QRegularExpression>

#include <algorithm>

namespace qovtest::detail {

namespace {

bool sleepUntil(BodyPace::Clock::time_point due, StopSignal &stopping)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - BodyPace::Clock::now());
    return left.count() <= 0 || stopping.sleep(int(left.count()));
}

BodyPace::Clock::duration timeFor(qint64 bytes, qint64 rate)
{
    return std::chrono::duration_cast<BodyPace::Clock::duration>(std::chrono::duration<double>(double(bytes) / rate));
}

} // namespace

bool BodyPace::wait(Answer &answer, qint64 bytes, StopSignal &stopping)
{
    answer.sent += bytes;
    // At 1000 B/s, a running total of 1500 bytes may not go before start + 1.5 s.
    if (const qint64 rate = m_perAnswer; rate > 0 && !sleepUntil(answer.start + timeFor(answer.sent, rate), stopping))
        return false;
    const qint64 total = m_total;
    if (total <= 0)
        return true;
    Clock::time_point due;
    {
        // The line is booked in turn: each piece goes once the ones before it had their time.
        const std::lock_guard lock(m_mutex);
        // Two 512 KiB pieces arriving together at a 1 MiB/s total are due 0.5 s and 1 s from now.
        m_lineFree = std::max(m_lineFree, Clock::now()) + timeFor(bytes, total);
        due = m_lineFree;
    }
    return sleepUntil(due, stopping);
}

qint64 parseRate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*([kKmMgG]?)[bB]?(?:/s)?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return -1;
    const QString unit = match.captured(2).toUpper();
    // "1.5M" gives 1.5 × 1048576 = 1572864.
    const double scale = unit == u"K" ? 1024.0 : unit == u"M" ? 1024.0 * 1024 : unit == u"G" ? 1024.0 * 1024 * 1024 : 1;
    return qint64(match.captured(1).toDouble() * scale);
}

} // namespace qovtest::detail
