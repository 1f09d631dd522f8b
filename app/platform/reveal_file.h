#pragma once

#include <QString>

/// Shows a local file selected in the system's file manager.
namespace RevealFile {

/// Asks the file manager to show `path` selected (on Windows `explorer /select,`; elsewhere the
/// desktop's FileManager1 service, else its folder is opened). Failures are ignored: the user
/// simply sees nothing happen.
void reveal(const QString &path);

} // namespace RevealFile
