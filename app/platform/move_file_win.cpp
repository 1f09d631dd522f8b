/*
 * Maps the three LocalMove entry points onto the Win32 rename helper. It converts Qt paths to
 * native separators and UTF-16, then turns the helper's result into an Outcome; byClaim behaves
 * exactly like withoutReplacing here.
 */
#include "platform/move_file.h"

#include "platform/win32/local_move.h"

#include <QDir>

namespace LocalMove {

namespace {

// Any result the switch does not return on, Failed included, falls through to Outcome::Failed.
Outcome move(const QString &from, const QString &to, bool replace)
{
    switch (qov::win32::moveFile(QDir::toNativeSeparators(from).toStdU16String(),
                                 QDir::toNativeSeparators(to).toStdU16String(), replace)) {
    case qov::win32::MoveResult::Moved:
        return Outcome::Moved;
    case qov::win32::MoveResult::NameTaken:
        return Outcome::NameTaken;
    case qov::win32::MoveResult::Failed:
        break;
    }
    return Outcome::Failed;
}

} // namespace

Outcome withoutReplacing(const QString &from, const QString &to)
{
    return move(from, to, false);
}

Outcome replacing(const QString &from, const QString &to)
{
    return move(from, to, true);
}

Outcome byClaim(const QString &from, const QString &to)
{
    // Windows refuses an existing target in the same step already; kept for the same contract.
    return move(from, to, false);
}

} // namespace LocalMove
