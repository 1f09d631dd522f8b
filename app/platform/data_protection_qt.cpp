/*
 * Protects secrets off Windows with libsodium's secretbox, under a per-user key stored as
 * "secret.key" in the app's config folder. protect() initialises sodium, reads or creates the key,
 * and returns the nonce followed by the MAC and ciphertext. unprotect() splits that same layout
 * and only reads the key, never creates one, so a missing key yields none.
 */
#include "platform/data_protection.h"

#include "models/errors.h"
#include "utils/local_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace {

QString keyPath()
{
    return LocalPaths::join(LocalPaths::appConfigDir(), QStringLiteral("secret.key"));
}

std::optional<QByteArray> readKey()
{
    QFile file(keyPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte past the key size makes a file that is too long fail the size check, just
    // as a short one does.
    const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

// The key is created once, readable by the user alone, and written atomically: a crash while
// writing leaves no short key behind. A valid key is never replaced; a damaged or unreadable one
// is (what it protected could not be read anyway).
QByteArray readOrCreateKey()
{
    if (auto key = readKey())
        return *key;
    const QString path = keyPath();
    QDir().mkpath(LocalPaths::appConfigDir());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw QovError(QCoreApplication::translate("DataProtection", "无法创建密钥文件：%1").arg(file.errorString()));
    // Permissions are narrowed before any key byte is written; on failure cancelWriting drops the
    // temporary file, so nothing reaches the path.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        throw QovError(QCoreApplication::translate("DataProtection", "无法保护密钥文件：%1").arg(path));
    }
    // A short write throws, and the uncommitted QSaveFile discards its temporary file when it is
    // destroyed.
    if (file.write(key) != key.size())
        throw QovError(QCoreApplication::translate("DataProtection", "无法写入密钥文件：%1").arg(file.errorString()));
    // Another process may have created a good key meanwhile: that one wins.
    if (auto other = readKey()) {
        file.cancelWriting();
        return *other;
    }
    if (!file.commit())
        throw QovError(QCoreApplication::translate("DataProtection", "无法写入密钥文件：%1").arg(file.errorString()));
    return key;
}

void ensureSodium()
{
    // sodium_init returns 0 or 1 on success and -1 on failure, and may be called again on each
    // use.
    if (sodium_init() < 0)
        throw QovError(QCoreApplication::translate("DataProtection", "无法初始化加密库"));
}

} // namespace

namespace DataProtection {

QByteArray protect(const QByteArray &plain)
{
    ensureSodium();
    const QByteArray key = readOrCreateKey();
    // The layout is nonce, then MAC, then ciphertext: a 10-byte secret becomes 24 + 16 + 10 = 50
    // bytes.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // A fresh random nonce on each call means the same secret protects to different bytes each
    // time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(
        nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    return out;
}

std::optional<QByteArray> unprotect(const QByteArray &blob)
{
    if (sodium_init() < 0)
        return std::nullopt;
    // A blob shorter than nonce plus MAC cannot be valid, and it would make the plain size below
    // negative.
    if (blob.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const auto key = readKey();
    if (!key)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(blob.constData());
    // cipherSize includes the MAC: a 50-byte blob gives cipherSize 26 and a 10-byte plain.
    const qsizetype cipherSize = blob.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // open_easy returns nonzero when the MAC does not match, whether from another key or changed
    // bytes.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char *>(key->constData()))
        != 0)
        return std::nullopt;
    return plain;
}

} // namespace DataProtection
