/*
 * Keeps per-folder passwords in one JSON file beside the saved login. The file is an object keyed
 * by account, and each value is an object mapping folder to a sealed password. load() reads the
 * file and unseals the entries of one account. save() reads the whole file again, changes one
 * folder of one account, and replaces the file through QSaveFile, so the other accounts' entries
 * survive. Sealing and unsealing go through ConfigStore.
 */
#include "storage/folder_password_store.h"

#include "models/errors.h"
#include "storage/config_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Any failure gives an empty object, whether the file is missing, cannot be opened, is not JSON,
// or holds a top-level array, so callers treat the file as holding nothing.
QJsonObject readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

QString FolderPasswordStore::accountOf(const ServerConfig &login)
{
    // The '|' keeps address and user name apart in one key; address "a" and user "b" give "a|b".
    return login.baseUrl + u'|' + login.username;
}

FolderPasswordStore::FolderPasswordStore(const QString &configPath)
    : m_path(QFileInfo(configPath).absoluteDir().filePath(QStringLiteral(".qov_client_folder_passwords.json")))
{ }

QHash<QString, QString> FolderPasswordStore::load(const QString &account) const
{
    QHash<QString, QString> passwords;
    const QJsonObject folders = readAll(m_path).value(account).toObject();
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) {
        // Non-string values and values that fail to unseal are dropped one by one rather than
        // failing the whole load.
        if (!it.value().isString())
            continue;
        if (const auto password = ConfigStore::unprotectPassword(it.value().toString()))
            passwords.insert(it.key(), *password);
    }
    return passwords;
}

void FolderPasswordStore::save(const QString &account, const QString &folder, const QString &password) const
{
    // Reading the whole file first keeps every other account's folders when the file is rewritten.
    QJsonObject all = readAll(m_path);
    QJsonObject folders = all.value(account).toObject();
    if (password.isEmpty())
        folders.remove(folder);
    else
        folders.insert(folder, ConfigStore::protectPassword(password));
    // An account with no folders left is removed, so the file does not collect empty objects.
    if (folders.isEmpty())
        all.remove(account);
    else
        all.insert(account, folders);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw QovError(
            QCoreApplication::translate("FolderPasswordStore", "无法保存文件夹密码：%1").arg(file.errorString()));
    // Restricts the file to the owner's read and write.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    // commit() moves the written content into place; until then the old file stays as it was.
    if (!file.commit())
        throw QovError(
            QCoreApplication::translate("FolderPasswordStore", "无法保存文件夹密码：%1").arg(file.errorString()));
}
