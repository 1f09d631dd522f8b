/*
 * Reads single keys from a JSON object with a fixed rule per kind. text() and boolean() give an
 * empty string or false for a missing or null key. For any other wrong kind they throw FormatError
 * naming the key and both kinds. anyAsText() accepts every kind and renders it as text.
 */
#include "models/json_read.h"

#include "models/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace {

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    default:
        return QStringLiteral("null");
    }
}

[[noreturn]] void wrongKind(const QString &key, const QString &expected, const QJsonValue &value)
{
    // For example, key "name" holding 5 gives: "name" should be a string, got a number.
    throw FormatError(QStringLiteral("\"%1\" should be a %2, got a %3").arg(key, expected, kindName(value)));
}

// Numbers keep their integer form ("5", not "5.0"), as a server's JSON has it.
QString numberText(double number)
{
    // Whole numbers below about 2^63 in size print without a decimal point, e.g. 5.0 gives "5".
    // Others, such as 1.5 or 1e20, use up to 17 significant digits.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.2e18)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 17);
}

} // namespace

namespace JsonRead {

QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        wrongKind(key, QStringLiteral("string"), value);
    return value.toString();
}

bool boolean(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        wrongKind(key, QStringLiteral("boolean"), value);
    return value.toBool();
}

QString anyAsText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        // Arrays and objects become compact JSON text.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        // Null and a missing key both give an empty string.
        return {};
    }
}

} // namespace JsonRead
