#include "utils/fire_and_forget.h"

#include "logging/crash_log.h"

namespace {

// A free function, not a lambda: the task lives in the coroutine frame, not in a closure.
QCoro::Task<> awaitAndReport(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        CrashLog::reportAsync(std::current_exception());
    }
}

} // namespace

void fireAndForget(QCoro::Task<> task)
{
    awaitAndReport(std::move(task));
}
