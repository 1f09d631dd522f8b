#include "platform/move_file.h"

#include <QDir>

#include <windows.h>

namespace LocalMove {

Outcome withoutReplacing(const QString &from, const QString &to)
{
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // Without MOVEFILE_REPLACE_EXISTING Windows refuses an existing target in the same step.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return Outcome::Moved;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return Outcome::NameTaken;
    return Outcome::Failed;
}

} // namespace LocalMove
