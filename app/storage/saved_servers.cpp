/*
 * Stores the list of signed-in servers as a JSON object {"servers": [...]} in a file beside the
 * saved login, with passwords sealed through ConfigStore. load() and save() handle the file.
 * remember() and forget() are pure list operations, applied to a list before it is passed to
 * save(). Accounts match by address ignoring case plus exact user name, and both load() and
 * remember() cut the list to kLimit entries.
 */
#include "storage/saved_servers.h"

#include "models/errors.h"
#include "storage/config_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

SavedServers::SavedServers(const QString &configPath)
    : m_path(QFileInfo(configPath).absoluteDir().filePath(QStringLiteral(".qov_client_servers.json")))
{ }

QList<ServerConfig> SavedServers::load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QList<ServerConfig> servers;
    // A missing or non-object document yields an empty array here, so a damaged file loads as no
    // servers.
    for (const QJsonValue &value : document.object().value(QStringLiteral("servers")).toArray()) {
        try {
            ServerConfig server = ServerConfig::fromJson(value.toObject());
            if (server.baseUrl.isEmpty())
                continue;
            server.password = ConfigStore::unprotectPassword(server.password).value_or(QString());
            // The first entry of an account wins; the file is newest first, so a later duplicate
            // is the older one and is dropped.
            if (std::none_of(servers.cbegin(), servers.cend(),
                             [&server](const ServerConfig &known) { return sameAccount(known, server); }))
                servers.append(server);
        } catch (const std::exception &) {
            // one damaged entry does not take the others with it
        }
    }
    // mid(0, kLimit) returns the whole list when it has fewer than kLimit entries.
    return servers.mid(0, kLimit);
}

void SavedServers::save(const QList<ServerConfig> &servers) const
{
    QJsonArray entries;
    // Taken by value so that sealing changes only this copy, not the caller's list; an empty
    // password is written empty, not sealed.
    for (ServerConfig server : servers) {
        if (!server.password.isEmpty())
            server.password = ConfigStore::protectPassword(server.password);
        entries.append(server.toJson());
    }
    const QString parent = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(parent))
        throw QovError(QCoreApplication::translate("SavedServers", "无法创建文件夹：%1").arg(parent));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw QovError(QCoreApplication::translate("SavedServers", "无法保存服务器列表：%1").arg(file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("servers"), entries}}).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw QovError(QCoreApplication::translate("SavedServers", "无法保存服务器列表：%1").arg(file.errorString()));
}

bool SavedServers::sameAccount(const ServerConfig &a, const ServerConfig &b)
{
    // Address case is ignored but user name case is not: "Srv" with "bob" matches "srv" with
    // "bob", but not "srv" with "Bob".
    return a.baseUrl.compare(b.baseUrl, Qt::CaseInsensitive) == 0 && a.username == b.username;
}

QList<ServerConfig> SavedServers::remember(QList<ServerConfig> servers, ServerConfig login, bool keepPassword)
{
    // Removing first and then prepending moves an account to the front instead of duplicating it.
    // With 20 entries and a new account, the 21st and oldest is cut.
    servers = forget(std::move(servers), login);
    if (!keepPassword)
        login.password.clear();
    servers.prepend(login);
    return servers.mid(0, kLimit);
}

QList<ServerConfig> SavedServers::forget(QList<ServerConfig> servers, const ServerConfig &account)
{
    servers.removeIf([&account](const ServerConfig &known) { return sameAccount(known, account); });
    return servers;
}
