#include "models/server_config.h"

#include "models/json_read.h"

ServerConfig ServerConfig::fromJson(const QJsonObject &object)
{
    return ServerConfig{JsonRead::text(object, QStringLiteral("baseUrl")),
                        JsonRead::text(object, QStringLiteral("username")),
                        JsonRead::text(object, QStringLiteral("password"))};
}

QJsonObject ServerConfig::toJson() const
{
    return QJsonObject{{QStringLiteral("baseUrl"), baseUrl},
                       {QStringLiteral("username"), username},
                       {QStringLiteral("password"), password}};
}
