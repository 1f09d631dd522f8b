#pragma once

#include <QCoroTask>

/// Starts `task` without waiting for it; an error escaping it goes to the log's "ASYNC" hook.
void fireAndForget(QCoro::Task<> task);
