/*
 * On Windows, protection goes through the per-user helpers in win32/user_protection, with
 * QByteArray converted to and from byte vectors at the boundary. protect() throws when the helper
 * returns nothing, while unprotect() passes none on.
 */
#include "platform/data_protection.h"

#include "models/errors.h"
#include "platform/win32/user_protection.h"

#include <QCoreApplication>

namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray &data)
{
    return std::vector<std::uint8_t>(data.cbegin(), data.cend());
}

QByteArray byteArrayOf(const std::vector<std::uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

namespace DataProtection {

QByteArray protect(const QByteArray &plain)
{
    const auto blob = qov::win32::protectForUser(bytesOf(plain));
    if (!blob)
        throw QovError(QCoreApplication::translate("DataProtection", "无法保护密码"));
    return byteArrayOf(*blob);
}

std::optional<QByteArray> unprotect(const QByteArray &blob)
{
    const auto plain = qov::win32::unprotectForUser(bytesOf(blob));
    if (!plain)
        return std::nullopt;
    return byteArrayOf(*plain);
}

} // namespace DataProtection
