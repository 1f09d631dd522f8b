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
