#pragma once

#include <QString>

/// Functions of the running process (the host's exports), looked up by name, and the files they
/// were loaded from.
namespace ProcessSymbols {

/// The address of `name`, or null when the process has no such export.
void *find(const char *name);

/// The folder of the library or program that holds the code at `address`; empty when unknown.
QString folderOf(const void *address);

} // namespace ProcessSymbols
