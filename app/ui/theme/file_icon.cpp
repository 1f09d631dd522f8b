/*
 * Picks each file-view item's Material icon name and accent colour. Folders always get one fixed
 * pair. Any other item is looked up by its extension in a table built on first use, and a key the
 * table lacks falls back to a grey generic file icon. iconFor and colorFor each repeat the same
 * lookup and keep one half of the result.
 */
#include "ui/theme/file_icon.h"

#include "models/file_item.h"
#include "utils/format.h"

#include <QHash>

namespace FileIcon {

namespace {

constexpr QRgb kBlue = 0xFF2F6BFE;
constexpr QRgb kGreen = 0xFF27AE60;
constexpr QRgb kRed = 0xFFE24B4A;
constexpr QRgb kPurple = 0xFF9B59B6;
constexpr QRgb kOrange = 0xFFF39C12;
constexpr QRgb kGrey = 0xFF8A94A6;

struct Kind
{
    const char *icon;
    QRgb color;
};

const QHash<QString, Kind> &kinds()
{
    // Built by the lambda only on the first call; C++ runs a function-local static's initialiser
    // once, even when threads race.
    static const QHash<QString, Kind> table = [] {
        QHash<QString, Kind> kinds;
        // QHash::insert replaces, so an extension passed to a later add() would take that later
        // kind.
        const auto add = [&kinds](std::initializer_list<const char *> extensions, Kind kind) {
            for (const char *extension : extensions)
                kinds.insert(QLatin1String(extension), kind);
        };
        add({"jpg", "jpeg", "png", "gif", "bmp", "webp", "svg"}, {"image", kGreen});
        add({"mp4", "mkv", "avi", "mov", "flv", "webm"}, {"videocam", kRed});
        add({"mp3", "wav", "flac", "ogg", "m4a"}, {"music_note", kPurple});
        add({"pdf"}, {"picture_as_pdf", kRed});
        add({"doc", "docx"}, {"description", kGrey});
        add({"xls", "xlsx", "csv"}, {"table_chart", kGrey});
        add({"ppt", "pptx"}, {"slideshow", kGrey});
        add({"zip", "rar", "7z"}, {"folder_zip", kOrange});
        add({"tar", "gz"}, {"folder_zip", kGrey});
        add({"txt", "md"}, {"article", kGrey});
        return kinds;
    }();
    return table;
}

// The directory check comes first, so a folder named "photos.zip" still gets "folder" in blue
// rather than the archive icon.
Kind kindOf(const FileItem &item)
{
    if (item.isDir())
        return {"folder", kBlue};
    // Whatever text extensionOf returns is the key, so the table's keys must be written exactly as
    // extensionOf produces them.
    return kinds().value(extensionOf(item.name()), Kind{"insert_drive_file", kGrey});
}

} // namespace

QString iconFor(const FileItem &item)
{
    return QLatin1String(kindOf(item).icon);
}

QColor colorFor(const FileItem &item)
{
    // fromRgba keeps the alpha byte, which is opaque in every colour above.
    return QColor::fromRgba(kindOf(item).color);
}

} // namespace FileIcon
