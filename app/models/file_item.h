#pragma once

#include <QJsonObject>
#include <QString>

/// One file or folder as the server lists it (in search results `name` holds the full path).
class FileItem
{
public:
    FileItem() = default;
    FileItem(QString name, qint64 size, bool isDir, QString modified, QString sign, QString thumb, QString type);

    /// Reads each key on its own; a value of the wrong kind throws FormatError.
    static FileItem fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    const QString &name() const { return m_name; }
    qint64 size() const { return m_size; }
    bool isDir() const { return m_isDir; }
    const QString &modified() const { return m_modified; }
    const QString &sign() const { return m_sign; }
    const QString &thumb() const { return m_thumb; }
    const QString &type() const { return m_type; }

    QString displayName() const;
    QString parentPath() const;
    QString typeName() const;
    bool isDoc() const;
    bool isImage() const;
    bool isVideo() const;

    bool operator==(const FileItem &) const = default;

private:
    QString m_name;
    qint64 m_size = 0;
    bool m_isDir = false;
    QString m_modified;
    QString m_sign;
    QString m_thumb;
    QString m_type;
};
