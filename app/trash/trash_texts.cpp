/*
 * Turns a recycle-bin entry's deletion time into a translated age phrase and picks a row symbol
 * from the entry's kind and file extension; both are standalone functions that keep no state
 * between calls.
 */
#include "trash/trash_texts.h"

#include <QCoreApplication>
#include <QSet>

QString trashAgeText(const QDateTime &deletedAt, const QDateTime &now)
{
    // A deletion time after `now` gives a negative count, which the first branch shows as just
    // deleted.
    const qint64 seconds = deletedAt.secsTo(now);
    const int minutes = int(seconds / 60);
    // Divisions truncate: 7199 seconds gives 1 hour, so "1 小时前删除".
    const int hours = int(seconds / 3600);
    const int days = int(seconds / 86400);
    if (seconds < 60)
        //: When a recycle-bin entry was deleted: less than a minute ago
        return QCoreApplication::translate("TrashTexts", "刚刚删除");
    if (seconds < 3600)
        return QCoreApplication::translate("TrashTexts", "%n 分钟前删除", nullptr, minutes);
    if (seconds < 86400)
        return QCoreApplication::translate("TrashTexts", "%n 小时前删除", nullptr, hours);
    if (seconds < 30 * 86400)
        return QCoreApplication::translate("TrashTexts", "%n 天前删除", nullptr, days);
    // Converted to local time so the shown date is the user's calendar day.
    const QDate date = deletedAt.toLocalTime().date();
    //: When a recycle-bin entry was deleted; %1: year, %2: month, %3: day (two digits each)
    return QCoreApplication::translate("TrashTexts", "%1-%2-%3 删除")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

TrashSymbol trashSymbolFor(const QString &name, bool isDir)
{
    if (isDir)
        return TrashSymbol::Folder;
    // The sets are built once, on the first call.
    static const QSet<QString> images = {"jpg", "jpeg", "png", "gif", "bmp", "webp"};
    static const QSet<QString> movies = {"mp4", "mkv", "avi", "mov", "flv", "wmv", "webm"};
    static const QSet<QString> audio = {"mp3", "wav", "flac", "aac", "m4a"};
    static const QSet<QString> archives = {"zip", "rar", "7z", "tar", "gz"};
    static const QSet<QString> documents = {"doc", "docx", "xls", "xlsx", "ppt", "pptx", "pdf"};
    // With no dot, lastIndexOf gives -1 and mid(0) takes the whole name; "a.tar.gz" yields "gz",
    // an Archive.
    const QString extension = name.mid(name.lastIndexOf(u'.') + 1).toLower();
    if (images.contains(extension))
        return TrashSymbol::Image;
    if (movies.contains(extension))
        return TrashSymbol::Movie;
    if (audio.contains(extension))
        return TrashSymbol::Audio;
    if (archives.contains(extension))
        return TrashSymbol::Archive;
    if (documents.contains(extension))
        return TrashSymbol::Document;
    return TrashSymbol::File;
}
