#pragma once

#include <QString>

/// Links a server hands out (a file's raw_url, fs/link) are fetched, played and passed to the
/// system: only web addresses, never a local file, a share or another program's scheme.
namespace WebLink {

/// Whether `link` is an absolute http or https address with a host.
bool isWeb(const QString &link);
/// `link` when it is a web address; otherwise an AlistApiException naming what it is.
QString checked(const QString &link);

} // namespace WebLink
