/*
 * Builds test faults and picks out the ones that hit a request. Each static factory sets a kind
 * and its parameters. The chained modifiers narrow where and how often a fault applies, e.g.
 * Fault::status(503).on("GET", "^/api/").times(2). FaultList keeps each added fault with its own
 * random generator. Under one mutex, it turns the faults that match a request into a FaultPlan and
 * spends their counts as it goes.
 */
#include "faults.h"

namespace qovtest {

namespace {

Fault make(Fault::Kind kind)
{
    Fault fault;
    fault.kind = kind;
    return fault;
}

} // namespace

Fault Fault::status(int httpStatus)
{
    Fault fault = make(Kind::Status);
    fault.httpStatus = httpStatus;
    return fault;
}

Fault Fault::jsonError(int code, const QString &message)
{
    Fault fault = make(Kind::JsonError);
    fault.jsonCode = code;
    fault.jsonMessage = message;
    return fault;
}

Fault Fault::htmlError(int httpStatus)
{
    Fault fault = make(Kind::HtmlError);
    fault.httpStatus = httpStatus;
    return fault;
}

Fault Fault::latency(int ms)
{
    Fault fault = make(Kind::Latency);
    fault.latencyMs = ms;
    return fault;
}

Fault Fault::cutBody(qint64 afterBytes)
{
    Fault fault = make(Kind::CutBody);
    fault.afterBytes = afterBytes;
    return fault;
}

Fault Fault::stall(qint64 afterBytes, int ms)
{
    Fault fault = make(Kind::Stall);
    fault.afterBytes = afterBytes;
    fault.stallMs = ms;
    return fault;
}

Fault Fault::ignoreRange()
{
    return make(Kind::IgnoreRange);
}

Fault Fault::wrongRangeSize(qint64 reportedSize)
{
    Fault fault = make(Kind::WrongRangeSize);
    fault.reportedSize = reportedSize;
    return fault;
}

Fault Fault::shiftRange(qint64 start)
{
    Fault fault = make(Kind::ShiftRange);
    fault.rangeStart = start;
    return fault;
}

Fault Fault::repeatPage(qint64 reportedTotal)
{
    Fault fault = make(Kind::RepeatPage);
    fault.reportedSize = reportedTotal;
    return fault;
}

Fault Fault::redirect(const QString &location)
{
    Fault fault = make(Kind::Redirect);
    // A redirect fault always answers 302.
    fault.httpStatus = 302;
    fault.location = location;
    return fault;
}

Fault Fault::chunked()
{
    return make(Kind::Chunked);
}

Fault &Fault::on(const QString &method, const QString &pathPattern)
{
    this->method = method;
    // An empty pattern matches every path in plan(); a non-empty one matches anywhere in the path
    // unless the pattern is anchored.
    path = QRegularExpression(pathPattern);
    return *this;
}

Fault &Fault::onListener(const QString &listenerName)
{
    listener = listenerName;
    return *this;
}

Fault &Fault::withBody(const QString &text)
{
    bodyText = text;
    return *this;
}

Fault &Fault::withRange(const QString &text)
{
    rangeText = text;
    return *this;
}

Fault &Fault::times(int count)
{
    // plan() decrements only positive counts, so a negative count never runs out and a count of 0
    // disables the fault.
    remaining = count;
    return *this;
}

Fault &Fault::probability(double p, quint32 seedValue)
{
    // The seed is read in FaultList::add, so probability must be set before the fault is added.
    chance = p;
    seed = seedValue;
    return *this;
}

namespace detail {

void FaultList::add(const Fault &fault)
{
    std::lock_guard lock(m_mutex);
    // Each fault gets a generator seeded from its own seed, which keeps its draws reproducible
    // whatever other faults are armed.
    m_faults.append({fault, std::mt19937(fault.seed)});
}

void FaultList::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

FaultPlan FaultList::plan(const QString &listener, const QString &method, const QString &path, const QByteArray &body,
                          const QByteArray &range)
{
    std::lock_guard lock(m_mutex);
    FaultPlan plan;
    // Faults are checked in the order they were added, and an empty filter field matches
    // everything.
    for (Armed &armed : m_faults) {
        Fault &fault = armed.fault;
        if (fault.remaining == 0)
            continue;
        if (!fault.listener.isEmpty() && fault.listener != listener)
            continue;
        if (!fault.method.isEmpty() && fault.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        if (!fault.path.pattern().isEmpty() && !fault.path.match(path).hasMatch())
            continue;
        if (!fault.bodyText.isEmpty() && !body.contains(fault.bodyText.toUtf8()))
            continue;
        // The range filter is a prefix of the raw Range header, e.g. "bytes=0-" matches
        // "bytes=0-1023".
        if (!fault.rangeText.isEmpty() && !range.startsWith(fault.rangeText.toLatin1()))
            continue;
        // The draw comes only after every filter has matched, so the generator advances only on
        // matching requests; a chance of 1.0 or more never draws.
        if (fault.chance < 1.0 && std::uniform_real_distribution<double>(0.0, 1.0)(armed.random) >= fault.chance) {
            continue;
        }
        // A count is spent only when the fault actually fires.
        if (fault.remaining > 0)
            --fault.remaining;
        switch (fault.kind) {
        case Fault::Kind::Status:
        case Fault::Kind::JsonError:
        case Fault::Kind::HtmlError:
        case Fault::Kind::Redirect:
            // The first matching answer fault wins, though later ones still spend their counts.
            if (!plan.answer)
                plan.answer = fault;
            break;
        case Fault::Kind::Latency:
            // Latencies add up, while for the remaining kinds the last matching fault overwrites
            // earlier ones.
            plan.latencyMs += fault.latencyMs;
            break;
        case Fault::Kind::CutBody:
            plan.cutAfter = fault.afterBytes;
            break;
        case Fault::Kind::Stall:
            plan.stallAfter = fault.afterBytes;
            plan.stallMs = fault.stallMs;
            break;
        case Fault::Kind::IgnoreRange:
            plan.ignoreRange = true;
            break;
        case Fault::Kind::WrongRangeSize:
            plan.wrongRangeSize = fault.reportedSize;
            break;
        case Fault::Kind::ShiftRange:
            plan.rangeStart = fault.rangeStart;
            break;
        case Fault::Kind::RepeatPage:
            plan.repeatPageTotal = fault.reportedSize;
            break;
        case Fault::Kind::Chunked:
            plan.chunked = true;
            break;
        }
    }
    return plan;
}

} // namespace detail
} // namespace qovtest
