#include "platform/reveal_file.h"

#include "platform/win32/process_start.h"

#include <QDir>

namespace RevealFile {

void reveal(const QString &path)
{
    // explorer is started as a program, never through the shell, so the path cannot be read as
    // a command or a verb.
    qov::win32::startProcess(qov::win32::windowsFolderProgram(u"explorer.exe"),
                             {u"/select,", QDir::toNativeSeparators(path).toStdU16String()});
}

} // namespace RevealFile
