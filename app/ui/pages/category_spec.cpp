/*
 * Describes the three file categories (label, icon name, colour and extension list) and decides
 * whether a file belongs to one. It also splits a full remote path into the name, folder and
 * extension tag of a list row, and turns byte counts and ISO timestamps into display text. Both
 * matching and row text rely on extensionOf, so they agree on what counts as an extension.
 */
#include "ui/pages/category_spec.h"

#include <QDate>
#include <QDateTime>

// Only Picture and Video return from the switch; Document breaks out to the shared return below,
// so any other value also gets the document spec.
CategorySpec CategorySpec::of(CategoryKind kind)
{
    switch (kind) {
    case CategoryKind::Picture:
        return {kind, QStringLiteral("图片"), QStringLiteral("image"), QColor(0x2F, 0x6B, 0xFE),
            {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp"),
                QStringLiteral("heic")}};
    case CategoryKind::Video:
        return {kind, QStringLiteral("视频"), QStringLiteral("movie"), QColor(0x27, 0xAE, 0x60),
            {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"),
                QStringLiteral("mov"), QStringLiteral("wmv"), QStringLiteral("flv"),
                QStringLiteral("m4v"), QStringLiteral("ts")}};
    case CategoryKind::Document:
        break;
    }
    return {CategoryKind::Document, QStringLiteral("文档"), QStringLiteral("description"),
        QColor(0xE9, 0xA2, 0x3B),
        {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
            QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ppt"),
            QStringLiteral("pptx"), QStringLiteral("txt"), QStringLiteral("md"),
            QStringLiteral("csv"), QStringLiteral("rtf"), QStringLiteral("odt")}};
}

bool CategorySpec::matches(const FileItem &file) const
{
    // The extension list is checked first, and the FileItem's own type flag is the fallback, so a
    // file matches when either says so.
    if (extensions.contains(CategoryFormat::extensionOf(file.name())))
        return true;
    switch (kind) {
    case CategoryKind::Picture:
        return file.isImage();
    case CategoryKind::Video:
        return file.isVideo();
    case CategoryKind::Document:
        return file.isDoc();
    }
    // Reached only for a kind outside the three enumerators.
    return false;
}

CategoryRowText CategoryRowText::of(const QString &fullPath)
{
    // SkipEmptyParts drops empty pieces, so doubled or trailing slashes vanish. For
    // "/docs/notes/a.txt" this gives name "a.txt", folder "/docs/notes" and tag "TXT". For
    // "/a.txt" the folder is "/". For "" or "/" no parts remain and the name is the path itself.
    const QStringList parts = fullPath.split(u'/', Qt::SkipEmptyParts);
    CategoryRowText text;
    text.displayName = parts.isEmpty() ? fullPath : parts.last();
    text.folder
        = parts.size() < 2 ? QStringLiteral("/") : u'/' + parts.mid(0, parts.size() - 1).join(u'/');
    text.tag = CategoryFormat::extensionOf(text.displayName).toUpper();
    return text;
}

namespace CategoryFormat {

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot, a leading dot only (".bashrc") or a trailing dot ("a.") gives no extension.
    // lastIndexOf makes "a.tar.gz" give "gz", and "Photo.JPG" gives "jpg".
    if (dot <= 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1).toLower();
}

QString formatSize(qint64 bytes)
{
    // Values under 1024, negative ones included, print as plain bytes, e.g. "1023 B".
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int divisions = 0;
    // Because bytes is at least 1024 here, divisions ends at 1 to 4, so units[divisions - 1] stays
    // in range. Past TB the loop stops and the value keeps growing in TB. 1536 gives "1.5 KB", and
    // 153600 gives 150, which is at least 100, so "150 KB" has no decimal.
    while (value >= 1024 && divisions < 4) {
        value /= 1024;
        ++divisions;
    }
    const QString number = QString::number(value, 'f', value < 100 ? 1 : 0);
    return number + u' ' + QLatin1String(units[divisions - 1]);
}

QString formatTime(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("-");
    // Text that does not parse as an ISO time with milliseconds is shown unchanged, and empty text
    // becomes "-".
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    if (time.date() == QDate::currentDate())
        return QStringLiteral("今天 ") + time.toString(QStringLiteral("HH:mm"));
    // Other days show year-month-day, with month and day zero-padded to two digits, e.g. month 3
    // and day 5 become "03" and "05".
    return QStringLiteral("%1-%2-%3")
        .arg(time.date().year())
        .arg(time.date().month(), 2, 10, QChar(u'0'))
        .arg(time.date().day(), 2, 10, QChar(u'0'));
}

} // namespace CategoryFormat
