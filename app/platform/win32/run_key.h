#pragma once

// The per-user "Run" key that starts programs at logon, without Qt.

#include <optional>
#include <string>

namespace qov::win32 {

/// HKCU\Software\Microsoft\Windows\CurrentVersion\Run
extern const wchar_t *const kRunKey;

/// Writes `data` (REG_SZ) under `name`; true on success.
bool setRunValue(const std::u16string &name, const std::u16string &data);
/// Removes `name`; true when it is gone afterwards (also when it never existed).
bool removeRunValue(const std::u16string &name);
/// The text stored under `name`; none when there is none.
std::optional<std::u16string> readRunValue(const std::u16string &name);

} // namespace qov::win32
