#pragma once

// The functions the host exports for the application library, found by name in the running
// process. char16_t is UTF-16 on every system (wchar_t on Windows).

#include <cstdint>

#if defined(_WIN32)
#define QOV_HOST_EXPORT extern "C" __declspec(dllexport)
#else
#define QOV_HOST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

QOV_HOST_EXPORT std::int32_t qov_drop_count();
QOV_HOST_EXPORT std::int32_t qov_take_drops(const char16_t **out, std::int32_t max);
QOV_HOST_EXPORT void qov_free_drop_strings();
/// Where in the main window the newest drop landed (its device-independent pixels): 1 with the
/// point written, 0 when unknown. Optional: an application tells the drop's folder by it.
QOV_HOST_EXPORT std::int32_t qov_last_drop_point(std::int32_t *x, std::int32_t *y);
QOV_HOST_EXPORT std::int32_t qov_start_drag_out(const char *json);

namespace qov {

constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057);
constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005);

} // namespace qov
