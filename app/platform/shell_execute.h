#pragma once

#include <QString>

/// Opens a file with the system's default program.
namespace ShellExecute {

/// True when the system took the request.
bool open(const QString &path);

} // namespace ShellExecute
