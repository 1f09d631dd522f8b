/*
 * Turns incoming requests into typed field values and shapes outgoing file JSON, reproducing the
 * server's error texts word for word. bindRequest chooses JSON or form decoding, passes each
 * declared field to fromJson or fromForm, and stores the results in a Bound keyed by JSON name. On
 * the first failure it replies 400 and returns nullopt. requireUser, requireAdmin and joinUserPath
 * also send their own error reply, so a handler just returns when they come back empty.
 * objectFields builds a profile-dependent field list in a fixed order, and objectJson folds that
 * list into an object.
 */
#include "api_common.h"

#include "wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStorageInfo>

namespace qovtest::detail {

namespace {

// Every type not listed, Undefined included, is reported as "null".
QString jsonKind(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("bool");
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

QString goType(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::Int:
        return QStringLiteral("int");
    case FieldType::Bool:
        return QStringLiteral("bool");
    case FieldType::StringList:
        return QStringLiteral("[]string");
    }
    return {};
}

QString unmarshalError(const QString &kind, const char *structName, const char *field, const QString &type)
{
    return QStringLiteral("json: cannot unmarshal %1 into Go struct field %2.%3 of type %4")
        .arg(kind, QLatin1String(structName), QLatin1String(field), type);
}

std::optional<QVariant> fromJson(const QJsonValue &value, const FieldSpec &field, const char *structName,
                                 QString *error)
{
    // A JSON null leaves the field at its zero value: bindRequest still stores the empty QVariant,
    // so has() is true while the getters give "", 0 or false.
    if (value.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::String:
        if (value.isString())
            return value.toString();
        break;
    case FieldType::Bool:
        if (value.isBool())
            return value.toBool();
        break;
    case FieldType::Int:
        if (value.isDouble()) {
            const double number = value.toDouble();
            // Only whole numbers pass: 3.0 becomes 3, while 3.5 gives "cannot unmarshal number 3.5
            // ... of type int".
            if (number == double(qint64(number)))
                return qint64(number);
            *error =
                unmarshalError(QStringLiteral("number %1").arg(number), structName, field.json, goType(field.type));
            return std::nullopt;
        }
        break;
    case FieldType::StringList:
        if (value.isArray()) {
            QStringList items;
            for (const QJsonValue &item : value.toArray()) {
                // Each element must be a string. A null element is kept as an empty string, and
                // any other kind is reported against the element type "string" rather than
                // "[]string".
                if (!item.isString() && !item.isNull()) {
                    *error = unmarshalError(jsonKind(item), structName, field.json, QStringLiteral("string"));
                    return std::nullopt;
                }
                items.append(item.toString());
            }
            return items;
        }
        break;
    }
    *error = unmarshalError(jsonKind(value), structName, field.json, goType(field.type));
    return std::nullopt;
}

std::optional<QVariant> fromForm(const QStringList &values, const FieldSpec &field, QString *error)
{
    // A list keeps every repeated value, so "?ids=a&ids=b" gives ["a","b"]; scalar fields use only
    // the first value.
    if (field.type == FieldType::StringList)
        return values;
    const QString text = values.value(0);
    switch (field.type) {
    case FieldType::String:
        return text;
    case FieldType::Int: {
        // An empty value such as "?page=" counts as 0 rather than a syntax error.
        if (text.isEmpty())
            return qint64(0);
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (ok)
            return number;
        *error = QStringLiteral("strconv.ParseInt: parsing \"%1\": invalid syntax").arg(text);
        return std::nullopt;
    }
    case FieldType::Bool: {
        static const QStringList yes = {"1", "t", "T", "TRUE", "true", "True"};
        static const QStringList no = {"0", "f", "F", "FALSE", "false", "False"};
        // Only these six spellings each way are accepted, so "yes" fails; an empty value is false.
        if (text.isEmpty() || no.contains(text))
            return false;
        if (yes.contains(text))
            return true;
        *error = QStringLiteral("strconv.ParseBool: parsing \"%1\": invalid syntax").arg(text);
        return std::nullopt;
    }
    case FieldType::StringList:
        break;
    }
    return QVariant();
}

QString jsonSyntaxError(const QByteArray &body, const QJsonParseError &parseError)
{
    if (body.trimmed().isEmpty())
        return QStringLiteral("EOF");
    // Clamped so the one-character lookup below stays inside the body even if the parser's offset
    // points past its end.
    const qsizetype at = std::clamp<qsizetype>(parseError.offset, 0, body.size() - 1);
    if (parseError.error == QJsonParseError::UnterminatedObject
        || parseError.error == QJsonParseError::UnterminatedArray
        || parseError.error == QJsonParseError::UnterminatedString) {
        return QStringLiteral("unexpected EOF");
    }
    return QStringLiteral("invalid character '%1' looking for beginning of value")
        .arg(QString::fromUtf8(body.mid(at, 1)));
}

} // namespace

std::optional<Bound> bindRequest(Exchange &ex, const char *structName, std::initializer_list<FieldSpec> fields)
{
    Bound bound;
    QString error;
    const QByteArray contentType = ex.header("Content-Type");
    // A GET is never decoded as JSON. Other methods use JSON only when the header starts with
    // application/json, and the query string is then ignored.
    const bool json = ex.req.method != "GET" && contentType.startsWith("application/json");
    if (json) {
        const QByteArray body = QByteArray::fromStdString(ex.req.body);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            ex.replyError(400, jsonSyntaxError(body, parseError));
            return std::nullopt;
        }
        if (!document.isObject()) {
            // Any top-level value that is neither an object nor an array is described as "string".
            ex.replyError(400, QStringLiteral("json: cannot unmarshal %1 into Go value of type handles.%2")
                                   .arg(document.isArray() ? QStringLiteral("array") : QStringLiteral("string"),
                                        QLatin1String(structName)));
            return std::nullopt;
        }
        const QJsonObject object = document.object();
        for (const FieldSpec &field : fields) {
            // Keys absent from the body are not stored, so has() tells a missing key from one sent
            // as null.
            if (!object.contains(QLatin1String(field.json)))
                continue;
            const auto value = fromJson(object.value(QLatin1String(field.json)), field, structName, &error);
            if (!value) {
                ex.replyError(400, error);
                return std::nullopt;
            }
            bound.set(QLatin1String(field.json), *value);
        }
        return bound;
    }

    QList<QPair<QString, QString>> pairs = ex.queryPairs();
    if (contentType.startsWith("application/x-www-form-urlencoded"))
        pairs += wire::parseQuery(QByteArray::fromStdString(ex.req.body));
    for (const FieldSpec &field : fields) {
        QStringList values;
        for (const auto &[key, value] : pairs) {
            if (key == QLatin1String(field.form))
                values.append(value);
        }
        if (values.isEmpty())
            continue;
        const auto value = fromForm(values, field, &error);
        if (!value) {
            ex.replyError(400, error);
            return std::nullopt;
        }
        // Stored under the JSON name even though it was matched by the form name, so handlers read
        // one key whichever way the request arrived.
        bound.set(QLatin1String(field.json), *value);
    }
    return bound;
}

std::optional<User> requireUser(Exchange &ex)
{
    // The failure text comes from authenticate and is sent unchanged with 401.
    const AuthResult result = ex.core.users.authenticate(ex.header("Authorization"), ex.core.siteToken);
    if (!result.user)
        ex.replyError(401, result.message);
    return result.user;
}

bool requireAdmin(Exchange &ex, const User &user)
{
    if (user.admin)
        return true;
    ex.replyError(403, QStringLiteral("You are not an admin"));
    return false;
}

std::optional<QString> joinUserPath(Exchange &ex, const User &user, const QString &requestPath)
{
    // The escape test depends on the profile and runs first, so a rejected path never reaches
    // user.joinPath.
    if (isRelativeEscape(requestPath, ex.core.profile)) {
        ex.replyError(403, relativePathMessage(ex.core.profile));
        return std::nullopt;
    }
    return user.joinPath(requestPath);
}

JsonFields objectFields(const Exchange &ex, const Obj &obj, ObjView view)
{
    const Entry &entry = obj.entry;
    // A virtual entry with no recorded time gets the fixed zero timestamp instead of rfc3339 of 0;
    // "created" reuses the same text.
    const QString modified = (obj.isVirtual && entry.mtimeNanos == 0) ? QString::fromLatin1(wire::kZeroTime)
                                                                      : wire::rfc3339(entry.mtimeNanos);
    // List items pass isDir to fileType, while a get result is typed by name alone.
    const int type = view == ObjView::ListItem ? wire::fileType(entry.name, entry.isDir) : wire::fileType(entry.name);
    const QString sign = entry.isDir ? QString() : ex.core.sign(obj.absPath);
    QString thumb;
    // A thumbnail link is offered only in listings, for an image or video file on a storage with
    // thumbnails on. It points at the download route with type=thumb and the file's signature.
    if (view == ObjView::ListItem && !entry.isDir && obj.storage && obj.storage->options.thumbnails
        && (type == wire::kTypeImage || type == wire::kTypeVideo)) {
        thumb = ex.apiUrl() + wire::encodePath(QStringLiteral("/d") + obj.absPath) + QStringLiteral("?type=thumb&sign=")
              + sign;
    }

    // "hashinfo" is the text "null" while "hash_info" is a real JSON null; both are sent.
    JsonFields fields{{"name", entry.name},    {"size", entry.size},
                      {"is_dir", entry.isDir}, {"modified", modified},
                      {"created", modified},   {"sign", sign},
                      {"thumb", thumb},        {"type", type},
                      {"hashinfo", "null"},    {"hash_info", QJsonValue::Null}};
    // Profile fields follow the common ones in this order. objectJson does not keep that order,
    // since QJsonObject keeps its keys sorted.
    if (!ex.core.isOpenList()) {
        fields.append({"id", QString()});
        fields.append({"path", obj.isVirtual ? QString() : entry.localPath});
    }
    if (ex.core.isAlistNew()) {
        fields.append({"virtual_path", obj.absPath});
        fields.append({"label_list", QJsonValue::Null});
    }
    if (ex.core.isOpenList() && view == ObjView::ListItem && obj.isVirtual) {
        // Only a virtual entry that is itself a mount point gets disk figures, read from the
        // volume holding the storage's local folder.
        if (const auto storage = ex.core.storages.mountedAt(obj.absPath)) {
            const QStorageInfo disk(storage->localDir);
            // used_space is total minus free, while free_space is what this process may use, so
            // the three figures need not add up.
            fields.append({"mount_details", QJsonObject{{"total_space", disk.bytesTotal()},
                                                        {"used_space", disk.bytesTotal() - disk.bytesFree()},
                                                        {"free_space", disk.bytesAvailable()}}});
        }
    }
    return fields;
}

QJsonObject objectJson(const Exchange &ex, const Obj &obj, ObjView view)
{
    QJsonObject json;
    for (const auto &[name, value] : objectFields(ex, obj, view))
        json.insert(name, value);
    return json;
}

QJsonValue roleJson(const Exchange &ex, const User &user)
{
    return roleJson(ex.core.profile, user);
}

} // namespace qovtest::detail
