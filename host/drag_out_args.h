#pragma once

// The drag-out argument: a JSON array of path strings, read by scanning for string literals.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qov {

/// UTF-8 to UTF-16; none for malformed input.
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

/// Every non-empty string literal, with \" \/ \\ unescaped and other escapes kept as they are.
std::vector<std::u16string> parseDragOutArgument(const char *json);

} // namespace qov
