#include "platform/native_picker.h"

#include <QApplication>
#include <QFileDialog>

namespace NativePicker {

QStringList pickFiles()
{
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                                      QStringLiteral("选择要上传的文件"));
    return file.isEmpty() ? QStringList() : QStringList{file};
}

std::optional<QString> pickDirectory(const QString &title)
{
    const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace NativePicker
