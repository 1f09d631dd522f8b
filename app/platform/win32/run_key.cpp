/*
 * Reads and writes string values under the current user's Run key. It uses the combined
 * key-and-value registry calls, which open and close the key on each call.
 */
#include "run_key.h"

#include <windows.h>

namespace qov::win32 {

const wchar_t *const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

LPCWSTR wide(const std::u16string &text)
{
    return reinterpret_cast<LPCWSTR>(text.c_str());
}

} // namespace

bool setRunValue(const std::u16string &name, const std::u16string &data)
{
    // REG_SZ data is counted in bytes, including the terminating null: five characters give 12
    // bytes.
    const auto bytes = DWORD((data.size() + 1) * sizeof(char16_t));
    return RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, wide(name), REG_SZ, data.c_str(), bytes) == ERROR_SUCCESS;
}

bool removeRunValue(const std::u16string &name)
{
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, wide(name));
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::optional<std::u16string> readRunValue(const std::u16string &name)
{
    DWORD bytes = 0;
    // The first call only asks for the size in bytes; the second fills the buffer and reports the
    // bytes actually written.
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, wide(name), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    std::u16string data(bytes / sizeof(char16_t), u'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, wide(name), RRF_RT_REG_SZ, nullptr, data.data(), &bytes)
        != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(bytes / sizeof(char16_t));
    // The reported size includes the null terminator, so trailing nulls are stripped from the
    // text.
    while (!data.empty() && data.back() == u'\0')
        data.pop_back();
    return data;
}

} // namespace qov::win32
