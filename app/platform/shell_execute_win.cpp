/*
 * Hands the path unchanged to the ShellExecuteW open verb.
 */
#include "platform/shell_execute.h"

#include "platform/win32/shell_open.h"

namespace ShellExecute {

bool open(const QString &path)
{
    return qov::win32::shellOpen(path.toStdU16String());
}

} // namespace ShellExecute
