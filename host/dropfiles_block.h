#pragma once

// The DROPFILES block a drag offers as CF_HDROP: a 20-byte header, then each path in UTF-16
// with its NUL, then one more NUL.

#include <cstdint>
#include <string>
#include <vector>

namespace qov {

std::vector<std::uint8_t> buildDropFilesBlock(const std::vector<std::u16string> &paths);

} // namespace qov
