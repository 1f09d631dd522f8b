#pragma once

/// Functions of the running process (the host's exports), looked up by name.
namespace ProcessSymbols {

/// The address of `name`, or null when the process has no such export.
void *find(const char *name);

} // namespace ProcessSymbols
