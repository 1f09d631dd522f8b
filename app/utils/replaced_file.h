#pragma once

#include <QByteArray>
#include <QString>

/// A small file rewritten often (an identity file, the queue's journal): written beside itself
/// as "<path>~" and renamed over, so a crash while writing leaves the one before. Not synced to
/// disk: a sync each time would wait for everything else the program writes.
namespace ReplacedFile {

/// The file being written, before it replaces `path`.
QString freshPath(const QString &path);
/// False when it could not be written or put in place (nothing is left behind then).
bool write(const QString &path, const QByteArray &bytes);

} // namespace ReplacedFile
