/*
 * Reads and writes the saved login as one JSON object in a file, with the password wrapped by the
 * platform's data protection, base64-encoded and marked by a prefix. save protects the password
 * before writing, and load reverses this through readConfig, returning none for any failure. Both
 * coroutines finish without suspending, because the file work is synchronous.
 */
#include "storage/config_store.h"

#include "models/errors.h"
#include "platform/data_protection.h"
#include "utils/local_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// Marks a password value that was protected, so a plain-text password is still read.
constexpr QLatin1StringView kProtectedPrefix("qovsec1:");

std::optional<ServerConfig> readConfig(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        ServerConfig config = ServerConfig::fromJson(document.object());
        // A password that cannot be unprotected throws away the whole login, not only the
        // password.
        const auto password = ConfigStore::unprotectPassword(config.password);
        if (!password)
            return std::nullopt;
        config.password = *password;
        return config;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

ConfigStore::ConfigStore(QString path)
    : m_path(std::move(path))
{ }

QString ConfigStore::defaultPath()
{
    QString home = LocalPaths::env("HOME");
    if (home.isEmpty())
        home = LocalPaths::env("USERPROFILE");
    if (home.isEmpty())
        home = QStringLiteral(".");
    return LocalPaths::join(home, QStringLiteral(".qov_client_config.json"));
}

QString ConfigStore::protectPassword(const QString &password)
{
    const QByteArray blob = DataProtection::protect(password.toUtf8());
    return kProtectedPrefix + QString::fromLatin1(blob.toBase64());
}

std::optional<QString> ConfigStore::unprotectPassword(const QString &stored)
{
    // A value without the prefix is returned as it is, so a plain-text or empty password is read
    // unchanged.
    if (!stored.startsWith(kProtectedPrefix))
        return stored;
    // Decoding is strict: any invalid base64 character gives none instead of a partly decoded
    // blob.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kProtectedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const auto plain = DataProtection::unprotect(*decoded);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

QCoro::Task<std::optional<ServerConfig>> ConfigStore::load() const
{
    co_return readConfig(m_path);
}

QCoro::Task<> ConfigStore::save(ServerConfig config) const
{
    const QString parent = QFileInfo(m_path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(parent))
        throw QovError(QCoreApplication::translate("ConfigStore", "无法创建文件夹：%1").arg(parent));
    // Only the copy being written carries the protected password; the caller's config is a
    // separate value.
    config.password = protectPassword(config.password);

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old login in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw QovError(QCoreApplication::translate("ConfigStore", "无法保存登录信息：%1").arg(file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(config.toJson()).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw QovError(QCoreApplication::translate("ConfigStore", "无法保存登录信息：%1").arg(file.errorString()));
    co_return;
}

QCoro::Task<> ConfigStore::clear() const
{
    QFile::remove(m_path);
    co_return;
}
