#pragma once

// Reads the names of a WM_DROPFILES drop and finishes it.

#include <windows.h>

#include <string>
#include <vector>

namespace qov::win32 {

/// Every readable name in order; unreadable entries are skipped. Calls DragFinish.
std::vector<std::u16string> readDroppedFiles(HDROP drop);

} // namespace qov::win32
