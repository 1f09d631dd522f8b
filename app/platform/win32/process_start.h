#pragma once

// Starting a program directly (CreateProcessW), without a shell and without Qt.

#include <string>
#include <vector>

namespace qov::win32 {

/// One argument quoted so that CommandLineToArgvW and the C runtime read it back unchanged.
std::u16string quoteArgument(const std::u16string &argument);
/// The program followed by its arguments, each quoted where needed.
std::u16string commandLine(const std::u16string &program, const std::vector<std::u16string> &arguments);
/// The full path of a program in the Windows folder ("C:\Windows\explorer.exe"); empty when the
/// folder cannot be read.
std::u16string windowsFolderProgram(const std::u16string &fileName);
/// Starts `program` (a full path) with `arguments` and the caller's environment, without waiting;
/// true when the process was created.
bool startProcess(const std::u16string &program, const std::vector<std::u16string> &arguments);

} // namespace qov::win32
