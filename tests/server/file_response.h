#pragma once

#include "server_core.h"

#include <QByteArray>
#include <QString>

// Streaming file bodies the way Go's http.ServeContent does: ranges, validators, 304 and 416.
namespace qovtest::detail {

struct Content
{
    QString name; ///< decides Content-Type and Content-Disposition
    qint64 size = 0;
    qint64 mtimeSeconds = 0; ///< 0: no Last-Modified
    QString localPath; ///< read from this file...
    QByteArray data; ///< ...or from memory when localPath is empty
    QByteArray contentType; ///< overrides the type from the name
};

/// Serves content for GET and HEAD. keepValidatorsOn416: OpenList's range server keeps Etag
/// and Last-Modified on a 416; Go's ServeContent drops them.
void serveContent(Exchange &ex, const Content &content, bool keepValidatorsOn416);

/// Re-sends a body set with set_content through a sized provider so cut and stall faults apply.
void applyBodyFaults(Exchange &ex);

} // namespace qovtest::detail
