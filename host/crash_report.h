#pragma once

// The host's crash handler: a minidump on Windows, a text report with a backtrace elsewhere,
// under the user's local application-data folder in "qov-client/crash". The process still ends.

#include <string>

namespace qov {

void installCrashHandler();

/// The folder the reports go to ("" when it cannot be determined).
std::string crashFolder();

} // namespace qov
