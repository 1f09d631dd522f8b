#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The links a user pastes for the server to download: one per line, blank lines and
/// surrounding spaces ignored, each a web, FTP or magnet link.
namespace OfflineLinks {

struct Parsed
{
    QStringList urls;
    /// Why the text cannot be sent ("第 2 行不是下载链接：…"); none when every line is a link.
    std::optional<QString> problem;
};

Parsed parse(const QString &text);

} // namespace OfflineLinks
