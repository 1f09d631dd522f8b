/*
 * C-callable exports that forward to the one process-wide drop queue, so they share its state and
 * the rule that taken strings live until the next take or free.
 */
#include "exports.h"

#include "drop_queue.h"

std::int32_t qov_drop_count()
{
    return qov::processDropQueue().count();
}

std::int32_t qov_take_drops(const char16_t **out, std::int32_t max)
{
    return qov::processDropQueue().take(out, max);
}

void qov_free_drop_strings()
{
    qov::processDropQueue().freeHandedOut();
}

std::int32_t qov_last_drop_point(std::int32_t *x, std::int32_t *y)
{
    const std::optional<qov::DropPoint> at = qov::processDropQueue().lastPoint();
    // Nothing is written, and 0 returned, when no point is known or either pointer is null.
    if (!at || !x || !y)
        return 0;
    *x = at->x;
    *y = at->y;
    return 1;
}
