#include "process_start.h"

#include <windows.h>

namespace qov::win32 {

std::u16string quoteArgument(const std::u16string &argument)
{
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos)
        return argument;
    // Backslashes are literal unless they precede a quote: double them there and at the end.
    std::u16string quoted = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            quoted.append(backslashes * 2 + 1, u'\\');
        } else {
            quoted.append(backslashes, u'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, u'\\');
    quoted.push_back(u'"');
    return quoted;
}

std::u16string commandLine(const std::u16string &program, const std::vector<std::u16string> &arguments)
{
    std::u16string line = quoteArgument(program);
    for (const std::u16string &argument : arguments) {
        line.push_back(u' ');
        line += quoteArgument(argument);
    }
    return line;
}

std::u16string windowsFolderProgram(const std::u16string &fileName)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::u16string path(reinterpret_cast<const char16_t *>(folder), length);
    if (path.back() != u'\\')
        path.push_back(u'\\');
    return path + fileName;
}

bool startProcess(const std::u16string &program, const std::vector<std::u16string> &arguments)
{
    if (program.empty())
        return false;
    // CreateProcessW may write into the command line, so it gets its own buffer.
    std::u16string line = commandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The application name is given in full, so no search of the current folder or PATH happens.
    if (!CreateProcessW(reinterpret_cast<LPCWSTR>(program.c_str()), reinterpret_cast<LPWSTR>(line.data()), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace qov::win32
