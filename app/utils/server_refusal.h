#pragma once

#include <QString>

/// The server's refusals of file operations in the user's words, naming the item. The server's
/// own text goes to the details and the log, never alone to the user.
namespace ServerRefusal {

/// What an operation on `itemName` (may be empty) ran into: "“报告.docx” 已存在" for
/// "file [报告.docx] exists", and so on for the refusals AList and OpenList send; anything
/// else as "服务器拒绝：" + the server's text.
QString inWords(const QString &serverMessage, const QString &itemName);

} // namespace ServerRefusal
