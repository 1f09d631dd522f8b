#pragma once

// DPAPI for the current user, without Qt, so it is tested under Wine.

#include <cstdint>
#include <optional>
#include <vector>

namespace qov::win32 {

std::optional<std::vector<std::uint8_t>> protectForUser(const std::vector<std::uint8_t> &plain);
std::optional<std::vector<std::uint8_t>> unprotectForUser(const std::vector<std::uint8_t> &blob);

} // namespace qov::win32
