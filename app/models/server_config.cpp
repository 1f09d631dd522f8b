/*
 * Converts the saved login to and from a JSON object. Every key is read as text through JsonRead,
 * so a missing one comes back as "".
 */
#include "models/server_config.h"

#include "models/json_read.h"

ServerConfig ServerConfig::fromJson(const QJsonObject &object)
{
    return ServerConfig{JsonRead::text(object, QStringLiteral("baseUrl")),
                        JsonRead::text(object, QStringLiteral("username")),
                        JsonRead::text(object, QStringLiteral("password")),
                        JsonRead::text(object, QStringLiteral("certificateSha256"))};
}

QJsonObject ServerConfig::toJson() const
{
    QJsonObject object{{QStringLiteral("baseUrl"), baseUrl},
                       {QStringLiteral("username"), username},
                       {QStringLiteral("password"), password}};
    // An empty pin is left out, and fromJson reads the absent key back as "", so a round trip
    // still compares equal.
    if (!certificateSha256.isEmpty())
        object.insert(QStringLiteral("certificateSha256"), certificateSha256);
    return object;
}
