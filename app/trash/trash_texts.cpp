#include "trash/trash_texts.h"

#include <QSet>

QString trashAgeText(const QDateTime &deletedAt, const QDateTime &now)
{
    const qint64 seconds = deletedAt.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("刚刚删除");
    if (seconds < 3600)
        return QStringLiteral("%1 分钟前删除").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 小时前删除").arg(seconds / 3600);
    if (seconds < 30 * 86400)
        return QStringLiteral("%1 天前删除").arg(seconds / 86400);
    const QDate date = deletedAt.toLocalTime().date();
    return QStringLiteral("%1-%2-%3 删除")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

TrashSymbol trashSymbolFor(const QString &name, bool isDir)
{
    if (isDir)
        return TrashSymbol::Folder;
    static const QSet<QString> images = {"jpg", "jpeg", "png", "gif", "bmp", "webp"};
    static const QSet<QString> movies = {"mp4", "mkv", "avi", "mov", "flv", "wmv", "webm"};
    static const QSet<QString> audio = {"mp3", "wav", "flac", "aac", "m4a"};
    static const QSet<QString> archives = {"zip", "rar", "7z", "tar", "gz"};
    static const QSet<QString> documents = {"doc", "docx", "xls", "xlsx", "ppt", "pptx", "pdf"};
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
