#pragma once

#include "server_core.h"
#include "virtual_fs.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <optional>

// Pieces every JSON endpoint uses: request binding, the auth middleware, path joining and the
// JSON form of an object.
namespace qovtest::detail {

enum class FieldType { String, Int, Bool, StringList };

struct FieldSpec
{
    const char *json; ///< key in a JSON body
    const char *form; ///< key in a query string or form body (gin's form tag, else the Go name)
    FieldType type;
};

/// A request decoded like gin's ShouldBind; keys are the JSON names.
class Bound
{
public:
    QString string(const char *key) const { return m_values.value(key).toString(); }
    qint64 integer(const char *key) const { return m_values.value(key).toLongLong(); }
    bool boolean(const char *key) const { return m_values.value(key).toBool(); }
    QStringList list(const char *key) const { return m_values.value(key).toStringList(); }
    bool has(const char *key) const { return m_values.contains(key); }
    void set(const QString &key, const QVariant &value) { m_values.insert(key, value); }

private:
    QHash<QString, QVariant> m_values;
};

/// JSON when the Content-Type says so (never for GET), else the query and a urlencoded body.
/// Replies 400 with Go's decoder message and returns nullopt on a type or syntax error.
std::optional<Bound> bindRequest(Exchange &ex, const char *structName, std::initializer_list<FieldSpec> fields);

/// The Auth middleware; replies 401 itself when the request carries no usable identity.
std::optional<User> requireUser(Exchange &ex);
/// AuthAdmin; replies 403 itself.
bool requireAdmin(Exchange &ex, const User &user);
/// user.JoinPath; replies 403 itself on a path that climbs out with "..".
std::optional<QString> joinUserPath(Exchange &ex, const User &user, const QString &requestPath);

enum class ObjView { ListItem, GetResult };
using JsonFields = QList<QPair<QString, QJsonValue>>;
/// The fields of the object as list/get send it, per profile.
JsonFields objectFields(const Exchange &ex, const Obj &obj, ObjView view);
/// The object as list/get send it, per profile.
QJsonObject objectJson(const Exchange &ex, const Obj &obj, ObjView view);
/// creator_role / role: an int, or an array of role ids in AList ≥ v3.46.
QJsonValue roleJson(const Exchange &ex, const User &user);

} // namespace qovtest::detail
