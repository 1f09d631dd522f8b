#pragma once

#include <QJsonObject>
#include <QString>

/// The login the user entered and that is saved between runs.
struct ServerConfig
{
    QString baseUrl; ///< scheme, host, port and any path prefix, without a trailing "/"
    QString username;
    QString password;
    /// The SHA-256 of the server's own certificate the user chose to trust ("" for none).
    QString certificateSha256 = {};

    /// Each key is the value when present, "" when absent or null; other kinds throw FormatError.
    static ServerConfig fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const ServerConfig &) const = default;
};
