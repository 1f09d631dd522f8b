/*
 * Finds free numbered names and converts the stored conflict default to and from text and to a
 * choice. ConflictRun answers a sequence of conflicts from the default, from a remembered "for
 * all" answer, or from the ask callback. Once the callback returns nothing, the run stays
 * cancelled.
 */
#include "utils/name_conflicts.h"

#include "utils/local_names.h"

namespace NameConflicts {

QString freeName(const QString &name, bool isDir, const QSet<QString> &taken)
{
    // The loop ends as soon as a candidate is missing from `taken`; files are numbered with the
    // non-Windows rules.
    for (int n = 1;; ++n) {
        const QString candidate =
            isDir ? QStringLiteral("%1 (%2)").arg(name).arg(n) : LocalNames::numbered(name, n, false);
        if (!taken.contains(candidate))
            return candidate;
    }
}

QString toText(ConflictDefault value)
{
    switch (value) {
    case ConflictDefault::KeepBoth:
        return QStringLiteral("keep_both");
    case ConflictDefault::Skip:
        return QStringLiteral("skip");
    case ConflictDefault::Replace:
        return QStringLiteral("replace");
    case ConflictDefault::Ask:
        break;
    }
    return QStringLiteral("ask");
}

ConflictDefault fromText(const QString &text, ConflictDefault fallback)
{
    // Matching goes through toText, so the two directions cannot disagree; an empty or unknown
    // text gives the fallback.
    for (ConflictDefault value :
         {ConflictDefault::Ask, ConflictDefault::KeepBoth, ConflictDefault::Skip, ConflictDefault::Replace}) {
        if (text == toText(value))
            return value;
    }
    return fallback;
}

std::optional<ConflictChoice> choiceOf(ConflictDefault value)
{
    switch (value) {
    case ConflictDefault::KeepBoth:
        return ConflictChoice::KeepBoth;
    case ConflictDefault::Skip:
        return ConflictChoice::Skip;
    case ConflictDefault::Replace:
        return ConflictChoice::Replace;
    case ConflictDefault::Ask:
        break;
    }
    return std::nullopt;
}

} // namespace NameConflicts

// A default other than Ask fixes every answer from the start, so ask is never called.
ConflictRun::ConflictRun(ConflictDefault fallback, Ask ask)
    : m_forAll(NameConflicts::choiceOf(fallback))
    , m_ask(std::move(ask))
{ }

std::optional<ConflictChoice> ConflictRun::decide(const ConflictQuestion &question)
{
    if (m_cancelled)
        return std::nullopt;
    if (m_forAll)
        return m_forAll;
    // Nobody to ask (a test, a session without a window): nothing is replaced.
    if (!m_ask)
        return ConflictChoice::KeepBoth;
    const std::optional<ConflictAnswer> answer = m_ask(question);
    if (!answer) {
        // Cancelling sticks: every later decide returns nullopt without asking.
        m_cancelled = true;
        return std::nullopt;
    }
    if (answer->forAll)
        m_forAll = answer->choice;
    return answer->choice;
}
