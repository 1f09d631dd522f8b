#pragma once

#include <QJsonObject>
#include <QString>

/// Typed reads of one key of a JSON object; a value of the wrong kind throws FormatError.
namespace JsonRead {

/// The string value; "" when the key is absent or null.
QString text(const QJsonObject &object, const QString &key);

/// The boolean value; false when the key is absent or null.
bool boolean(const QJsonObject &object, const QString &key);

/// The text form of any value ("" when absent or null): 5 and "5" both give "5".
QString anyAsText(const QJsonObject &object, const QString &key);

} // namespace JsonRead
