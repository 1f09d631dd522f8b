#include "models/file_item.h"

#include "models/json_read.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <cmath>

namespace {

qint64 readSize(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("size"));
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == std::floor(number))
            return value.toInteger();
    }
    if (value.isUndefined() || value.isNull())
        return 0;
    bool ok = false;
    const qint64 parsed = JsonRead::anyAsText(object, QStringLiteral("size")).toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

} // namespace

FileItem::FileItem(QString name, qint64 size, bool isDir, QString modified, QString sign, QString thumb, QString type)
    : m_name(std::move(name))
    , m_size(size)
    , m_isDir(isDir)
    , m_modified(std::move(modified))
    , m_sign(std::move(sign))
    , m_thumb(std::move(thumb))
    , m_type(std::move(type))
{ }

FileItem FileItem::fromJson(const QJsonObject &object)
{
    return FileItem(JsonRead::text(object, QStringLiteral("name")), readSize(object),
                    JsonRead::boolean(object, QStringLiteral("is_dir")),
                    JsonRead::text(object, QStringLiteral("modified")), JsonRead::text(object, QStringLiteral("sign")),
                    JsonRead::text(object, QStringLiteral("thumb")),
                    JsonRead::anyAsText(object, QStringLiteral("type")));
}

QJsonObject FileItem::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), m_name},         {QStringLiteral("size"), m_size}, {QStringLiteral("is_dir"), m_isDir},
        {QStringLiteral("modified"), m_modified}, {QStringLiteral("sign"), m_sign}, {QStringLiteral("thumb"), m_thumb},
        {QStringLiteral("type"), m_type},
    };
}

QString FileItem::displayName() const
{
    const qsizetype slash = m_name.lastIndexOf(u'/');
    return slash < 0 ? m_name : m_name.mid(slash + 1);
}

QString FileItem::parentPath() const
{
    const qsizetype slash = m_name.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : m_name.left(slash);
}

QString FileItem::typeName() const
{
    if (m_isDir)
        //: file type, shown in the file list and the file's details
        return QCoreApplication::translate("FileItem", "文件夹");
    if (isVideo())
        //: file type, shown in the file list and the file's details
        return QCoreApplication::translate("FileItem", "视频");
    if (m_type == u"3")
        //: file type, shown in the file list and the file's details
        return QCoreApplication::translate("FileItem", "音频");
    if (m_type == u"4")
        //: file type, shown in the file list and the file's details
        return QCoreApplication::translate("FileItem", "文档");
    if (m_type == u"5")
        //: file type, shown in the file list and the file's details
        return QCoreApplication::translate("FileItem", "图片");
    //: file type, shown in the file list and the file's details
    return QCoreApplication::translate("FileItem", "文件");
}

bool FileItem::isDoc() const
{
    return m_type == u"4";
}

bool FileItem::isImage() const
{
    return m_type == u"5";
}

// Real servers send 2 for a video; 6 is kept for servers that use it.
bool FileItem::isVideo() const
{
    return m_type == u"2" || m_type == u"6";
}
