// Reads the executable's own icon, version strings and manifest.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads one string of the version block under one fixed language and code-page key. It returns an
// empty string when the key is missing or has no characters. The reported length counts the
// terminating null, so the copy takes one character fewer.
std::wstring versionString(const std::vector<char> &info, const wchar_t *name)
{
    wchar_t key[128];
    swprintf(key, 128, L"\\StringFileInfo\\080404b0\\%ls", name);
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), key, &value, &length) || length == 0)
        return {};
    return std::wstring(static_cast<const wchar_t *>(value), length - 1);
}

} // namespace

int main()
{
    // Each failed check adds one. main returns the total, so the run passes only with exit code 0.
    int failures = 0;
    const auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            ++failures;
            std::printf("FAIL %s\n", what);
        }
    };
    wchar_t path[MAX_PATH];
    // The running executable's own path, so the resources checked are the ones linked into this
    // test.
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    std::vector<char> info(size);
    check(size > 0 && GetFileVersionInfoW(path, 0, size, info.data()), "version resource");
    check(versionString(info, L"ProductName") == L"Nuvra\u7f51\u76d8", "product name");
    check(versionString(info, L"FileDescription") == L"Nuvra\u7f51\u76d8", "file description");
    check(versionString(info, L"FileVersion") == L"0.1.0+1", "file version text");
    check(versionString(info, L"OriginalFilename") == L"qov_client.exe", "file name");
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    check(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed
              && fixed->dwFileVersionMS == 0x00000001 && fixed->dwFileVersionLS == 0x00000001,
          "file version 0.1.0.1");
    check(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)) != nullptr, "icon 101");
    check(FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) != nullptr, "manifest");
    // The summary line comes first, and then the failure count becomes the exit code.
    std::printf("%s: %d failed\n", failures ? "FAILED" : "passed", failures);
    return failures;
}
