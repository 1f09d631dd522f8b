/*
 * Builds the fixed description of each type page (label, icon, colour and extension list) and
 * decides which files belong to it. matches tries the extension list before the file's own type
 * test, so either one is enough. CategoryRowText splits a full path into the name, the folder and
 * the capitalised extension that one list row shows.
 */
#include "ui/views/category_profile.h"

#include "ui/theme/qov_theme.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

CategoryProfile CategoryProfile::of(CategoryKind kind)
{
    switch (kind) {
    case CategoryKind::Picture:
        return {kind,
                //: name of the pictures page, also put into sentences about it
                QCoreApplication::translate("CategoryProfile", "图片"),
                QStringLiteral("image"),
                QColor::fromRgba(QovTheme::kPictureKind),
                {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
                 QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("heic")}};
    case CategoryKind::Video:
        return {kind,
                //: name of the videos page, also put into sentences about it
                QCoreApplication::translate("CategoryProfile", "视频"),
                QStringLiteral("movie"),
                QColor::fromRgba(QovTheme::kVideoKind),
                {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("mov"),
                 QStringLiteral("wmv"), QStringLiteral("flv"), QStringLiteral("m4v"), QStringLiteral("ts")}};
    case CategoryKind::Document:
        // Document leaves the switch and takes the return below, which also answers any value
        // outside the three cases.
        break;
    }
    return {CategoryKind::Document,
            //: name of the documents page, also put into sentences about it
            QCoreApplication::translate("CategoryProfile", "文档"),
            QStringLiteral("description"),
            QColor::fromRgba(QovTheme::kDocumentKind),
            {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
             QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("txt"),
             QStringLiteral("md"), QStringLiteral("csv"), QStringLiteral("rtf"), QStringLiteral("odt")}};
}

bool CategoryProfile::matches(const FileItem &file) const
{
    // A listed extension is enough; only when it is not listed does the kind's own test on the
    // item decide.
    if (extensions.contains(Format::extensionOf(file.name())))
        return true;
    switch (kind) {
    case CategoryKind::Picture:
        return file.isImage();
    case CategoryKind::Video:
        return file.isVideo();
    case CategoryKind::Document:
        return file.isDoc();
    }
    // Reached only for a kind value outside the three enumerators.
    return false;
}

CategoryRowText CategoryRowText::of(const QString &fullPath)
{
    // Empty parts are skipped, so "//a//b.mp4" and "/a/b.mp4" give the same parts.
    const QStringList parts = fullPath.split(u'/', Qt::SkipEmptyParts);
    CategoryRowText text;
    // A path with no parts, such as "" or "/", keeps the whole path as its name.
    text.displayName = parts.isEmpty() ? fullPath : parts.last();
    // Example: "/Movies/Trips/clip.mp4" gives the name "clip.mp4" and the folder "/Movies/Trips";
    // "/clip.mp4" has one part, so its folder is "/".
    text.folder = parts.size() < 2 ? QStringLiteral("/") : u'/' + parts.mid(0, parts.size() - 1).join(u'/');
    // Taken from the display name, so the folder's own dots never produce a tag.
    text.tag = Format::extensionOf(text.displayName).toUpper();
    return text;
}
