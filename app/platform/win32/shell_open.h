#pragma once

// ShellExecuteW "open", without Qt.

#include <string>

namespace qov::win32 {

/// True when the shell took the request (its result above 32).
bool shellOpen(const std::u16string &target);

} // namespace qov::win32
