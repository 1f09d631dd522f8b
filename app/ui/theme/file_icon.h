#pragma once

#include <QColor>
#include <QString>

class FileItem;

/// The icon and the accent colour of an item in the file views.
namespace FileIcon {

/// The Material icon's name (as in app/assets/icons): "folder", "image", "videocam", …
QString iconFor(const FileItem &item);
QColor colorFor(const FileItem &item);

} // namespace FileIcon

using FileIcon::colorFor;
using FileIcon::iconFor;
