/*
 * Encrypts and decrypts byte buffers with DPAPI tied to the current Windows user. Both directions
 * share one routine, which copies the output, then wipes and frees the system buffer.
 */
#include "user_protection.h"

#include <windows.h>
#include <dpapi.h>

namespace qov::win32 {

namespace {

std::optional<std::vector<std::uint8_t>> run(bool protect, const std::vector<std::uint8_t> &input)
{
    DATA_BLOB in{static_cast<DWORD>(input.size()), const_cast<BYTE *>(input.data())};
    DATA_BLOB out{};
    // With UI_FORBIDDEN, a call that would need to prompt fails instead.
    const BOOL ok = protect
                      ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                      : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!ok)
        return std::nullopt;
    std::vector<std::uint8_t> result(out.pbData, out.pbData + out.cbData);
    // The output is zeroed before LocalFree so that decrypted data does not linger in freed
    // memory.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

} // namespace

std::optional<std::vector<std::uint8_t>> protectForUser(const std::vector<std::uint8_t> &plain)
{
    return run(true, plain);
}

std::optional<std::vector<std::uint8_t>> unprotectForUser(const std::vector<std::uint8_t> &blob)
{
    return run(false, blob);
}

} // namespace qov::win32
