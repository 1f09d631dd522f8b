#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <optional>

/// The system's dialogs for choosing files or one folder.
namespace NativePicker {

/// Empty when nothing was chosen, else the files chosen.
QStringList pickFiles();
/// None when nothing was chosen; opens in `start` when it is given and exists.
std::optional<QString> pickDirectory(const QString &title = QCoreApplication::translate("NativePicker", "选择文件夹"),
                                     const QString &start = {});

} // namespace NativePicker
