#pragma once

#include <QJsonObject>
#include <QString>

/// The login the user entered and that is saved between runs.
struct ServerConfig
{
    QString baseUrl;   ///< scheme, host, port and any path prefix, without a trailing "/"
    QString username;
    QString password;

    /// Each key is the value when present, "" when absent or null; other kinds throw FormatError.
    static ServerConfig fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const ServerConfig &) const = default;
};
