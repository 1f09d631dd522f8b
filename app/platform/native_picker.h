#pragma once

#include <QStringList>

#include <optional>

/// The system's dialogs for choosing one file or one folder.
namespace NativePicker {

/// Empty when nothing was chosen, else the one file.
QStringList pickFiles();
/// None when nothing was chosen.
std::optional<QString> pickDirectory(const QString &title = QStringLiteral("选择文件夹"));

} // namespace NativePicker
