#pragma once

#include "alist_test_server.h"

#include <QList>

#include <mutex>
#include <optional>
#include <random>

namespace qovtest::detail {

/// What the faults that hit one request ask for.
struct FaultPlan
{
    int latencyMs = 0;
    std::optional<Fault> answer; ///< Status, JsonError or HtmlError
    qint64 cutAfter = -1;
    qint64 stallAfter = -1;
    int stallMs = 0;
    bool ignoreRange = false;
    std::optional<qint64> wrongRangeSize;
    std::optional<qint64> rangeStart;
    std::optional<qint64> repeatPageTotal;
    bool chunked = false;

    bool touchesBody() const { return cutAfter >= 0 || stallAfter >= 0 || chunked; }
};

class FaultList
{
public:
    void add(const Fault &fault);
    void clear();
    /// Draws the faults for one request; counted faults are used up here.
    FaultPlan plan(const QString &listener, const QString &method, const QString &path, const QByteArray &body,
                   const QByteArray &range);

private:
    struct Armed
    {
        Fault fault;
        std::mt19937 random;
    };

    std::mutex m_mutex;
    QList<Armed> m_faults;
};

} // namespace qovtest::detail
