#include "platform/data_protection.h"

#include "models/errors.h"

#include <windows.h>
#include <dpapi.h>

namespace {

DATA_BLOB blobOf(const QByteArray &bytes)
{
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(bytes.constData()));
    return blob;
}

QByteArray takeBlob(DATA_BLOB &blob)
{
    QByteArray bytes(reinterpret_cast<const char *>(blob.pbData), static_cast<qsizetype>(blob.cbData));
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

} // namespace

namespace DataProtection {

QByteArray protect(const QByteArray &plain)
{
    DATA_BLOB in = blobOf(plain);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw QovError(QStringLiteral("无法保护密码（错误 %1）").arg(GetLastError()));
    return takeBlob(out);
}

std::optional<QByteArray> unprotect(const QByteArray &blob)
{
    DATA_BLOB in = blobOf(blob);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return takeBlob(out);
}

} // namespace DataProtection
