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

namespace {

bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

} // namespace

Outcome withoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef __linux__
    if (::syscall(SYS_renameat2, AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Outcome::Moved;
    if (errno == EEXIST)
        return Outcome::NameTaken;
    if (!unsupported(errno))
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
    if (!unsupported(errno))
        return Outcome::Failed;
    return byClaim(from, to); // no hard links either (FAT, many shares)
}

Outcome byClaim(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The empty file is ours: renaming over it replaces nothing anyone else made.
    const int claim = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0)
        return errno == EEXIST ? Outcome::NameTaken : Outcome::Failed;
    ::close(claim);
    if (::rename(source.constData(), target.constData()) == 0)
        return Outcome::Moved;
    ::unlink(target.constData());
    return Outcome::Failed;
}

Outcome replacing(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? Outcome::Moved
                                                                                                 : Outcome::Failed;
}

} // namespace LocalMove
