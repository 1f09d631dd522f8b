// The Win32 units of the host, run under Wine. A small checker instead of a test framework:
// every failed check prints its line, and the exit code counts them.

#include "drag_out_args.h"
#include "drag_out_win.h"
#include "drop_queue.h"
#include "exports.h"
#include "hdrop_reader.h"
#include "startup.h"
#include "title_bar_theme.h"
#include "user_protection.h"
#include "fullscreen.h"
#include "taskbar_progress.h"
#include "shell_open.h"
#include "process_start.h"
#include "run_key.h"
#include "local_move.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Shared by every CHECK in the file. main returns it, so the exit code equals the number of failed
// checks.
int g_failures = 0;

// The do/while(0) makes the macro a single statement, so it works as the body of an unbraced if or
// for, as in the loops below. A failure prints the file, the line and the condition text, and the
// run goes on.
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            ++g_failures;                                                                                              \
            std::printf("FAIL %s:%d: %s\n", __FILE__, __LINE__, #condition);                                           \
        }                                                                                                              \
    } while (0)

using CountFn = std::int32_t (*)();
using TakeFn = std::int32_t (*)(const char16_t **, std::int32_t);

template<typename Fn> Fn exported(const char *name)
{
    // Looks the name up in the test executable's own export table, so a null result means the
    // symbol is not exported. Casting through a plain function pointer turns the FARPROC into the
    // requested signature.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(nullptr), name)));
}

void exportsAreFoundByName()
{
    // Reaching the entry points by name proves they are exported, not only linked into the binary.
    const auto count = exported<CountFn>("qov_drop_count");
    const auto take = exported<TakeFn>("qov_take_drops");
    CHECK(count && take && GetProcAddress(GetModuleHandleW(nullptr), "qov_free_drop_strings")
          && GetProcAddress(GetModuleHandleW(nullptr), "qov_start_drag_out"));
    // Without both pointers the calls below would go through null, so the rest of this test is
    // skipped.
    if (!count || !take)
        return;
    // Three paths are queued and the take has room for only one. It still hands back the first
    // path, and the check after it expects the count to be 0.
    qov::processDropQueue().push({u"C:\\a.txt", u"C:\\b.txt", u"C:\\c.txt"});
    CHECK(count() == 3);
    const char16_t *out[1] = {};
    CHECK(take(out, 1) == 1);
    CHECK(std::u16string(out[0]) == u"C:\\a.txt");
    CHECK(count() == 0);
    // Releases the strings handed out by take, so out[0] must not be read after this.
    qov_free_drop_strings();
}

void dragOutArgumentErrors()
{
    // Null, an empty array and text that is not an array all give kInvalidArgument.
    CHECK(qov_start_drag_out(nullptr) == qov::kInvalidArgument);
    CHECK(qov_start_drag_out("[]") == qov::kInvalidArgument);
    CHECK(qov_start_drag_out("no literal") == qov::kInvalidArgument);
    // The argument is a JSON array of UTF-8 text. The doubled backslashes are JSON escapes, so the
    // parsed path has single ones, and the UTF-8 bytes come back as the matching UTF-16
    // characters.
    const auto paths = qov::parseDragOutArgument("[\"C:\\\\dl\\\\\xe7\x85\xa7\xe7\x89\x87.jpg\"]");
    CHECK(paths.size() == 1 && paths[0] == u"C:\\dl\\\u7167\u7247.jpg");
}

// The data object's block read back the way Explorer reads a drop.
void dataObjectOffersTheFiles()
{
    // The object comes with one reference. The QueryInterface near the end adds a second, which is
    // why the two Releases return 1 and then 0.
    IDataObject *data = qov::win32::createFileDataObject({u"C:\\dl\\a.txt", u"C:\\dl\\\u7167\u7247.jpg"});
    FORMATETC hdrop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC registered{qov::win32::dropFileFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    CHECK(data->QueryGetData(&hdrop) == S_OK);
    CHECK(data->QueryGetData(&registered) == S_OK);
    // Only CF_HDROP and the registered format are offered. Any other format gives DV_E_FORMATETC,
    // and a null FORMATETC gives E_INVALIDARG.
    CHECK(data->QueryGetData(&text) == DV_E_FORMATETC);
    CHECK(data->QueryGetData(nullptr) == E_INVALIDARG);
    STGMEDIUM medium{};
    CHECK(data->GetData(&text, &medium) == DV_E_FORMATETC);
    CHECK(data->GetDataHere(&hdrop, &medium) == E_NOTIMPL);
    CHECK(data->GetData(&registered, &medium) == S_OK && medium.hGlobal);
    // The caller owns the memory this GetData returns, so it is freed and the medium is cleared
    // before reuse.
    GlobalFree(medium.hGlobal);
    medium = STGMEDIUM{};
    CHECK(data->GetData(&hdrop, &medium) == S_OK);
    CHECK(medium.tymed == TYMED_HGLOBAL && medium.pUnkForRelease == nullptr);
    const auto *block = static_cast<const DROPFILES *>(GlobalLock(medium.hGlobal));
    // pFiles is the offset from the header to the name list. It is 20 because DROPFILES is a
    // DWORD, a POINT of two LONGs and two BOOLs: 4 + 8 + 4 + 4. fWide means the names are UTF-16.
    CHECK(block && block->pFiles == 20 && block->fWide == TRUE);
    GlobalUnlock(medium.hGlobal);
    // The reader takes the HDROP and frees it, so no GlobalFree follows for this medium.
    const auto names = qov::win32::readDroppedFiles(static_cast<HDROP>(medium.hGlobal)); // frees it
    CHECK(names.size() == 2);
    // The size is tested again so names[1] is read only when two names exist, since && stops at
    // the first false.
    CHECK(names.size() == 2 && names[1] == u"C:\\dl\\\u7167\u7247.jpg");

    IEnumFORMATETC *formats = nullptr;
    CHECK(data->EnumFormatEtc(DATADIR_SET, &formats) == E_NOTIMPL);
    CHECK(data->EnumFormatEtc(DATADIR_GET, &formats) == S_OK && formats);
    if (formats) {
        FORMATETC any{};
        ULONG fetched = 0;
        // The enumerator for DATADIR_GET exists but yields nothing on its first Next.
        CHECK(formats->Next(1, &any, &fetched) == S_FALSE && fetched == 0); // no formats offered
        formats->Release();
    }
    FORMATETC canonical{};
    CHECK(data->GetCanonicalFormatEtc(&hdrop, &canonical) == S_OK);
    // Asked about CF_HDROP, the object reports the registered format with lindex -1 as the
    // canonical form.
    CHECK(canonical.cfFormat == qov::win32::dropFileFormat() && canonical.lindex == -1);
    CHECK(data->DAdvise(nullptr, 0, nullptr, nullptr) == OLE_E_ADVISENOTSUPPORTED);
    IUnknown *unknown = nullptr;
    CHECK(data->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&unknown)) == S_OK);
    CHECK(data->Release() == 1);
    CHECK(unknown->Release() == 0);
}

void dropSourceDecides()
{
    IDropSource *source = qov::win32::createDropSource();
    // Escape pressed cancels the drag, a held left button keeps it going, and a released button
    // drops.
    CHECK(source->QueryContinueDrag(TRUE, MK_LBUTTON) == DRAGDROP_S_CANCEL);
    CHECK(source->QueryContinueDrag(FALSE, MK_LBUTTON) == S_OK);
    CHECK(source->QueryContinueDrag(FALSE, 0) == DRAGDROP_S_DROP);
    CHECK(source->Release() == 0);
}

void themeAndGeometry()
{
    DWORD dark = 0;
    // Writing 0 into the per-user theme value first means the expected result does not depend on
    // the prefix's own settings.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                    L"AppsUseLightTheme", REG_DWORD, &dark, sizeof(dark));
    CHECK(qov::win32::appsUseLightTheme() == 0u);
    // Each value is scaled by dpi / 96. At 144 the factor is 1.5: 10 becomes 15, 1280 becomes 1920
    // and 720 becomes 1080. At 120 it is 1.25: 10 × 1.25 = 12.5 comes out as 12, and 1280 × 1.25 =
    // 1600.
    const auto g = qov::win32::scaledGeometry(10, 10, 1280, 720, 144);
    CHECK(g.x == 15 && g.y == 15 && g.width == 1920 && g.height == 1080);
    const auto odd = qov::win32::scaledGeometry(10, 10, 1280, 720, 120);
    CHECK(odd.x == 12 && odd.width == 1600 && odd.height == 900);
}

LRESULT CALLBACK dropWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DROPFILES) {
        // The reader frees the HDROP that arrives in wParam. The paths go onto the same
        // process-wide queue that the exports read.
        qov::processDropQueue().push(qov::win32::readDroppedFiles(reinterpret_cast<HDROP>(wParam)));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The window has no WS_VISIBLE and is never shown, so it needs no visible desktop. Each caller
// passes its own class name.
HWND hiddenWindow(WNDPROC procedure, const wchar_t *className)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, L"Nuvra\u7f51\u76d8", WS_OVERLAPPEDWINDOW, 10, 10, 640, 400, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A drop from the file manager: an HDROP sent to a window that accepts files.
void windowDropsFillTheQueue()
{
    HWND window = hiddenWindow(dropWindowProc, L"QovDropTest");
    CHECK(window != nullptr);
    if (!window)
        return;
    DragAcceptFiles(window, TRUE);
    IDataObject *data = qov::win32::createFileDataObject({u"C:\\one.txt", u"C:\\\u4e8c.txt"});
    FORMATETC hdrop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    CHECK(data->GetData(&hdrop, &medium) == S_OK);
    // The medium outlives the data object, which is released before the message is sent.
    data->Release();
    // SendMessageW runs dropWindowProc before it returns, so the queue is already filled for the
    // checks below. The window procedure frees the HDROP.
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(medium.hGlobal), 0);
    const char16_t *out[2] = {};
    CHECK(qov_drop_count() == 2);
    CHECK(qov_take_drops(out, 2) == 2);
    CHECK(std::u16string(out[0]) == u"C:\\one.txt" && std::u16string(out[1]) == u"C:\\\u4e8c.txt");
    qov_free_drop_strings();
    DestroyWindow(window);
}

void passwordProtection()
{
    // The bytes include a zero and non-ASCII values, so the round trip cannot rely on a terminator
    // or on plain text.
    const std::vector<std::uint8_t> secret{'p', 0xE5, 0xAF, 0x86, 0, 'w'};
    const auto blob = qov::win32::protectForUser(secret);
    // The protected blob must differ from the plain bytes and must come back unchanged when
    // unprotected.
    CHECK(blob && *blob != secret);
    CHECK(blob && qov::win32::unprotectForUser(*blob) == secret);
    // Bytes that were never protected are refused with an empty result.
    CHECK(!qov::win32::unprotectForUser({1, 2, 3, 4, 5}));
    if (blob) {
        auto damaged = *blob;
        // Flipping bits in the last byte of a real blob must also be refused.
        damaged.back() ^= 0x5A;
        CHECK(!qov::win32::unprotectForUser(damaged));
    }
}

void fullscreenKeepsTheFirstSavedState()
{
    HWND window = hiddenWindow(DefWindowProcW, L"QovFullscreenTest");
    CHECK(window != nullptr);
    if (!window)
        return;
    qov::win32::FullscreenState state;
    // Leaving fullscreen when it was never entered returns true and changes nothing.
    CHECK(qov::win32::exitFullscreen(window, state)); // not fullscreen: nothing to do
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    RECT before{};
    GetWindowRect(window, &before);
    CHECK(qov::win32::enterFullscreen(window, state));
    // Entering fullscreen must clear every bit of the mask 0x00CF0000 from the window style.
    CHECK((GetWindowLongPtrW(window, GWL_STYLE) & 0x00CF0000) == 0);
    SetWindowPos(window, HWND_TOP, 100, 100, 200, 150, SWP_NOZORDER); // moved meanwhile
    // A second enter while fullscreen must not overwrite the saved style and rectangle. Exit
    // therefore restores the rectangle from before the SetWindowPos above.
    CHECK(qov::win32::enterFullscreen(window, state)); // keeps the first state
    CHECK(qov::win32::exitFullscreen(window, state));
    RECT after{};
    GetWindowRect(window, &after);
    // WS_VISIBLE is masked out on both sides because exit may leave the once-hidden window shown.
    CHECK((GetWindowLongPtrW(window, GWL_STYLE) & ~WS_VISIBLE) == (style & ~WS_VISIBLE)); // shown again
    CHECK(after.left == before.left && after.top == before.top && after.right == before.right
          && after.bottom == before.bottom);
    // A null window is refused and leaves the state inactive.
    CHECK(!qov::win32::enterFullscreen(nullptr, state) && !state.active);
    DestroyWindow(window);
}

// The taskbar button's progress, as far as the shell (Wine's included) has a taskbar for it:
// without a window nothing is asked; with one, every state is taken or none is.
void taskbarProgressFollowsTheStates()
{
    qov::win32::TaskbarProgress progress;
    // Without a window, show returns false before the shell is asked anything.
    CHECK(!progress.show(nullptr, qov::win32::TaskbarState::Normal, 1, 2));
    HWND window = hiddenWindow(DefWindowProcW, L"QovTaskbarTest");
    CHECK(window != nullptr);
    if (!window)
        return;
    // Whether the shell offers a taskbar button is not known in advance. Every later state must
    // therefore give the same answer as Normal did.
    const bool shown = progress.show(window, qov::win32::TaskbarState::Normal, 40, 100);
    for (const auto state :
         {qov::win32::TaskbarState::Paused, qov::win32::TaskbarState::Error, qov::win32::TaskbarState::None})
        CHECK(progress.show(window, state, 40, 100) == shown);
    DestroyWindow(window);
    // The handle no longer names a window after DestroyWindow, so show must fail.
    CHECK(!progress.show(window, qov::win32::TaskbarState::Normal, 1, 2)); // the window is gone
}

void shellAndCommandLine()
{
    // A path that does not exist makes shellOpen report failure.
    CHECK(!qov::win32::shellOpen(u"C:\\no\\such\\file.qovtest"));
    // The program name is dropped, so four words give three arguments. The quoted pair stays one
    // argument with its space. The lone surrogate followed by x cannot become UTF-8, so that
    // argument comes back empty.
    const auto arguments = qov::win32::argumentsOf(L"qov_client.exe caf\u00e9 \"\u65e5\u672c \u8a9e\" \xD800x");
    CHECK(arguments.size() == 3);
    CHECK(arguments.size() == 3 && arguments[0] == "caf\xc3\xa9");
    CHECK(arguments.size() == 3 && arguments[1] == "\xe6\x97\xa5\xe6\x9c\xac \xe8\xaa\x9e");
    CHECK(arguments.size() == 3 && arguments[2].empty()); // a lone surrogate does not convert
}

// Every quoted line must come back as the same arguments through the system's own parser.
void argumentsSurviveQuoting()
{
    // Each entry tests one quoting rule: a trailing backslash before the closing quote, embedded
    // quotes, an empty argument, a leading double backslash, non-ASCII text and a tab.
    const std::vector<std::u16string> arguments = {u"/select,",
                                                   u"C:\\dl\\a b.txt",
                                                   u"C:\\dir with space\\",
                                                   u"say \"hi\"",
                                                   u"",
                                                   u"\\\\srv\\share",
                                                   u"C:\\\u4e0b\u8f7d\\\u7167\u7247.jpg",
                                                   u"tab\tin"};
    const std::u16string line = qov::win32::commandLine(u"C:\\Windows\\explorer.exe", arguments);
    int count = 0;
    LPWSTR *parsed = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(line.c_str()), &count);
    // The parsed count includes the program path, hence the + 1.
    CHECK(parsed && count == int(arguments.size()) + 1);
    // The bounds keep the loop from reading past a null or short result.
    for (int i = 1; parsed && i < count && i <= int(arguments.size()); ++i)
        CHECK(std::u16string(reinterpret_cast<const char16_t *>(parsed[i])) == arguments[i - 1]);
    LocalFree(parsed);
    // An argument with no space, tab or quote is passed through unquoted.
    CHECK(qov::win32::quoteArgument(u"/select,") == u"/select,");
}

void processesStartByFullPath()
{
    // The relative name is resolved against the Windows folder into a full path, so it is longer
    // than the relative part and still ends with it.
    const std::u16string cmd = qov::win32::windowsFolderProgram(u"system32\\cmd.exe");
    CHECK(cmd.size() > 10 && cmd.find(u"\\system32\\cmd.exe") != std::u16string::npos);
    // cmd exits at once with /c exit 0. A program that does not exist and an empty path must both
    // fail.
    CHECK(qov::win32::startProcess(cmd, {u"/c", u"exit 0"}));
    CHECK(!qov::win32::startProcess(u"C:\\no\\such\\program.exe", {}));
    CHECK(!qov::win32::startProcess(u"", {}));
}

void runValueWrittenAndRemoved()
{
    const std::u16string name = u"Nuvra\u7f51\u76d8 test";
    const std::u16string command = u"\"C:\\Program Files\\Nuvra\\qov_client.exe\"";
    // Clears any value left by an earlier run so the first read starts from absent.
    qov::win32::removeRunValue(name);
    CHECK(!qov::win32::readRunValue(name));
    CHECK(qov::win32::setRunValue(name, command));
    const auto stored = qov::win32::readRunValue(name);
    CHECK(stored && *stored == command);
    // A second set replaces the stored command rather than failing.
    CHECK(qov::win32::setRunValue(name, u"\"C:\\b.exe\""));
    CHECK(qov::win32::readRunValue(name) == std::u16string(u"\"C:\\b.exe\""));
    CHECK(qov::win32::removeRunValue(name));
    CHECK(!qov::win32::readRunValue(name));
    CHECK(qov::win32::removeRunValue(name)); // already gone counts as removed
}

// A file of `text` at `path` (a \\?\ path works as any other).
bool writeFile(const std::u16string &path, const char *text)
{
    // CREATE_ALWAYS replaces any existing file. The result is false when the file cannot be opened
    // or the write call fails.
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(qov::win32::extendedPath(path).c_str()), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text, DWORD(std::strlen(text)), &written, nullptr);
    CloseHandle(file);
    return ok;
}

std::string readFile(const std::u16string &path)
{
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(qov::win32::extendedPath(path).c_str()), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<none>";
    char buffer[64] = {};
    DWORD read = 0;
    // Reads at most 63 bytes in one call, which is enough for every text this test writes.
    ReadFile(file, buffer, sizeof buffer - 1, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// Closes the handle after about 300 ms. This releases a file held without sharing while moveFile
// is still waiting for it.
DWORD WINAPI closeLater(LPVOID handle)
{
    Sleep(300);
    CloseHandle(static_cast<HANDLE>(handle));
    return 0;
}

void finishedFilesMoveIntoPlace()
{
    using qov::win32::extendedPath;
    using qov::win32::MoveResult;
    CHECK(extendedPath(u"C:\\short.txt") == u"C:\\short.txt");
    const std::u16string deep = u"C:/" + std::u16string(300, u'a');
    CHECK(extendedPath(deep) == u"\\\\?\\C:\\" + std::u16string(300, u'a'));
    CHECK(extendedPath(u"\\\\nas\\share\\" + std::u16string(300, u'b'))
          == u"\\\\?\\UNC\\nas\\share\\" + std::u16string(300, u'b'));
    CHECK(extendedPath(u"\\\\?\\C:\\" + std::u16string(300, u'c')) == u"\\\\?\\C:\\" + std::u16string(300, u'c'));

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // A folder of this run's own: the prefix's temporary folder outlives the run.
    const std::wstring pid = std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64());
    const std::u16string dir = reinterpret_cast<const char16_t *>(temp) + std::u16string(u"qov_move_")
                             + std::u16string(pid.begin(), pid.end());
    CreateDirectoryW(reinterpret_cast<LPCWSTR>(dir.c_str()), nullptr);
    const std::u16string part = dir + u"\\a.part";
    const std::u16string kept = dir + u"\\kept.txt";

    // Refused over an existing file (which keeps its bytes), replacing only when asked.
    CHECK(writeFile(part, "new") && writeFile(kept, "old"));
    // With replace false, an existing target gives NameTaken and both files keep their contents.
    CHECK(qov::win32::moveFile(part, kept, false) == MoveResult::NameTaken);
    CHECK(readFile(kept) == "old" && readFile(part) == "new");
    CHECK(qov::win32::moveFile(part, kept, true) == MoveResult::Moved);
    CHECK(readFile(kept) == "new" && readFile(part) == "<none>");

    // A folder path past MAX_PATH.
    std::u16string longDir = dir;
    // Each level adds 61 characters until the path reaches at least 300. Every level is created
    // through extendedPath, because CreateDirectoryW needs the extended form at that length.
    while (longDir.size() < 300) {
        longDir += u"\\" + std::u16string(60, u'd');
        CreateDirectoryW(reinterpret_cast<LPCWSTR>(extendedPath(longDir).c_str()), nullptr);
    }
    CHECK(writeFile(longDir + u"\\a.part", "deep"));
    CHECK(qov::win32::moveFile(longDir + u"\\a.part", longDir + u"\\deep.txt", false) == MoveResult::Moved);
    CHECK(readFile(longDir + u"\\deep.txt") == "deep");

    // A scanner holds the new file without sharing for a moment: the move waits for it.
    CHECK(writeFile(part, "scanned"));
    // The plain path works because part is short. Share mode 0 keeps the file from being opened
    // for the move until closeLater closes the handle.
    const HANDLE held =
        CreateFileW(reinterpret_cast<LPCWSTR>(part.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(held != INVALID_HANDLE_VALUE);
    const HANDLE thread = CreateThread(nullptr, 0, closeLater, held, 0, nullptr);
    // Moved can come back only if moveFile keeps trying until the handle closes after about 300
    // ms.
    CHECK(qov::win32::moveFile(part, dir + u"\\scanned.txt", false) == MoveResult::Moved);
    // Waiting for the thread makes sure the handle is closed before part is written again.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CHECK(readFile(dir + u"\\scanned.txt") == "scanned");
    // Held for good: a failure in the end, not a hang, and the file stays where it was.
    CHECK(writeFile(part, "stuck"));
    const HANDLE stuck =
        CreateFileW(reinterpret_cast<LPCWSTR>(part.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // With 3 passed as the last argument and the handle never released, the call must end with
    // Failed instead of waiting forever.
    CHECK(qov::win32::moveFile(part, dir + u"\\stuck.txt", false, 3) == MoveResult::Failed);
    CloseHandle(stuck);
    CHECK(readFile(part) == "stuck");

    // Nothing of this run stays in the prefix.
    const auto remove = [](const std::u16string &path) {
        DeleteFileW(reinterpret_cast<LPCWSTR>(qov::win32::extendedPath(path).c_str()));
    };
    for (const char16_t *name : {u"\\a.part", u"\\kept.txt", u"\\scanned.txt"})
        remove(dir + name);
    remove(longDir + u"\\deep.txt");
    // Removes the levels deepest first, cutting at the last backslash each time until dir is
    // reached. The files are deleted first because only empty folders can be removed.
    for (std::u16string level = longDir; level.size() > dir.size(); level.resize(level.rfind(u'\\')))
        RemoveDirectoryW(reinterpret_cast<LPCWSTR>(qov::win32::extendedPath(level).c_str()));
    RemoveDirectoryW(reinterpret_cast<LPCWSTR>(dir.c_str()));
}

} // namespace

int main()
{
    // OLE is set up once for the whole run, before any test that uses the data object or the drop
    // source, and is torn down after the last one.
    OleInitialize(nullptr);
    exportsAreFoundByName();
    dragOutArgumentErrors();
    dataObjectOffersTheFiles();
    dropSourceDecides();
    themeAndGeometry();
    windowDropsFillTheQueue();
    passwordProtection();
    fullscreenKeepsTheFirstSavedState();
    taskbarProgressFollowsTheStates();
    shellAndCommandLine();
    argumentsSurviveQuoting();
    processesStartByFullPath();
    runValueWrittenAndRemoved();
    finishedFilesMoveIntoPlace();
    OleUninitialize();
    std::printf("%s: %d failed\n", g_failures ? "FAILED" : "passed", g_failures);
    return g_failures;
}
