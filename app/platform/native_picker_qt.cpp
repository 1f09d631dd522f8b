/*
 * Portable pickers built on QFileDialog, parented to the active window so that the dialog stays
 * over it.
 */
#include "platform/native_picker.h"

#include <QApplication>
#include <QFileDialog>

namespace NativePicker {

QStringList pickFiles()
{
    return QFileDialog::getOpenFileNames(QApplication::activeWindow(),
                                         QCoreApplication::translate("NativePicker", "选择要上传的文件"));
}

std::optional<QString> pickDirectory(const QString &title, const QString &start)
{
    const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
    // Cancelling the dialog gives an empty string, which becomes none.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace NativePicker
