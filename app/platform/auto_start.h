#pragma once

#include <QString>

/// Starting the program when the user logs in: the per-user "Run" value "Nuvra网盘" on Windows,
/// an XDG autostart entry (qov-client.desktop under $XDG_CONFIG_HOME/autostart) elsewhere.
namespace AutoStart {

/// Whether the entry exists now.
bool isEnabled();
/// Writes the entry for `program` (the host executable) or removes it; true when the system now
/// holds what was asked.
bool setEnabled(bool on, const QString &program);
/// Where the entry lives, for messages and tests: the registry value or the file.
QString location();

} // namespace AutoStart
