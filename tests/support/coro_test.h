#pragma once

#include <QCoroTask>

#include <exception>

namespace qovtest {

/// What a task threw; `error` is null when it succeeded.
struct Outcome
{
    std::exception_ptr error;
};

/// QCoro::waitFor never returns for a task that fails before its first suspension, so tests
/// await tasks that may fail through this wrapper.
template<typename T> QCoro::Task<Outcome> failureOf(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

/// Runs `task` to its end and returns what it threw (null when it succeeded).
template<typename T> std::exception_ptr waitForFailure(QCoro::Task<T> task)
{
    return QCoro::waitFor(failureOf(std::move(task))).error;
}

} // namespace qovtest
