/*
 * Classifies a file name by its extension against fixed sets of image, video, audio and text
 * extensions, each set built once on first use. The text check also accepts names with no dot.
 */
#include "utils/file_types.h"

#include <QSet>

namespace {

QString extensionPart(const QString &name)
{
    // With no dot, lastIndexOf gives -1, so the whole lower-cased name acts as the extension:
    // "README" gives "readme", and "a.b.PNG" gives "png".
    return name.mid(name.lastIndexOf(u'.') + 1).toLower();
}

bool inSet(const QString &name, const QSet<QString> &extensions)
{
    return extensions.contains(extensionPart(name));
}

} // namespace

bool isImageFile(const QString &name)
{
    static const QSet<QString> extensions{"jpg", "jpeg", "png", "gif", "bmp", "webp", "svg", "ico"};
    return inSet(name, extensions);
}

bool isVideoFile(const QString &name)
{
    static const QSet<QString> extensions{"mp4", "mkv", "avi", "mov", "flv", "wmv", "webm", "m4v", "ts", "rmvb", "3gp"};
    return inSet(name, extensions);
}

bool isAudioFile(const QString &name)
{
    static const QSet<QString> extensions{"mp3", "wav", "flac", "aac", "ogg", "m4a", "wma"};
    return inSet(name, extensions);
}

bool isTextFile(const QString &name)
{
    static const QSet<QString> extensions{
        "txt", "md",  "markdown", "log", "json",      "yaml", "yml",        "toml",  "ini", "conf", "dart",
        "js",  "ts",  "tsx",      "jsx", "html",      "css",  "scss",       "less",  "py",  "java", "kt",
        "go",  "rs",  "c",        "h",   "cpp",       "cs",   "php",        "rb",    "sh",  "bat",  "ps1",
        "xml", "csv", "tsv",      "sql", "gitignore", "env",  "properties", "gradle"};
    // A dotless name would otherwise be looked up whole and never match.
    return !name.contains(u'.') || inSet(name, extensions);
}
