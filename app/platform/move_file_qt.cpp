#include "platform/move_file.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#endif

namespace LocalMove {

Outcome withoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef __linux__
    if (::syscall(SYS_renameat2, AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                  RENAME_NOREPLACE) == 0)
        return Outcome::Moved;
    if (errno == EEXIST)
        return Outcome::NameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Outcome::Failed;
#endif
    // A file system without an atomic refusing rename: a second name that cannot exist twice,
    // then the old name goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Outcome::Moved;
    }
    if (errno == EEXIST)
        return Outcome::NameTaken;
    return Outcome::Failed;
}

} // namespace LocalMove
