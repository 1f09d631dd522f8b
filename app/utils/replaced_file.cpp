/*
 * Writes the bytes to the "~" file beside `path`, then moves that file over `path`. If any step
 * fails, the "~" file is removed.
 */
#include "utils/replaced_file.h"

#include "platform/move_file.h"

#include <QFile>

namespace ReplacedFile {

QString freshPath(const QString &path)
{
    return path + u'~';
}

bool write(const QString &path, const QByteArray &bytes)
{
    const QString fresh = freshPath(path);
    QFile file(fresh);
    // The checks short-circuit, so nothing is written when opening fails. The size comparison
    // catches a short write.
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
    // The file is closed on every path, before it is moved or removed.
    file.close();
    if (written && LocalMove::replacing(fresh, path) == LocalMove::Outcome::Moved)
        return true;
    QFile::remove(fresh);
    return false;
}

} // namespace ReplacedFile
