/*
 * Windows pickers driven through the COM file-open dialog. show() sets up COM for the thread, sets
 * the dialog for files or folders, runs it modally and collects file-system paths. The two
 * NativePicker functions wrap it, for many files or for one folder. Failing to create the dialog
 * throws QovError, while dismissing it yields none.
 */
#include "platform/native_picker.h"

#include "models/errors.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>
#include <shobjidl.h>

namespace {

// None when the dialog was dismissed; else the paths chosen (several only with `many`).
std::optional<QStringList> show(bool pickFolders, bool many, const QString &title, const QString &start)
{
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE means COM was already set up on this thread but still counts a reference, so it
    // needs the matching CoUninitialize just as S_OK does; any other result does not.
    const bool uninitialize = init == S_OK || init == S_FALSE;
    IFileOpenDialog *dialog = nullptr;
    IShellItem *folder = nullptr;
    IShellItemArray *items = nullptr;
    std::optional<QStringList> result;
    // Releases whatever was obtained, in reverse order of acquisition, and must run on every exit,
    // including before the throw.
    const auto cleanUp = [&] {
        if (items)
            items->Release();
        if (folder)
            folder->Release();
        if (dialog)
            dialog->Release();
        if (uninitialize)
            CoUninitialize();
    };
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
        cleanUp();
        throw QovError(QCoreApplication::translate("NativePicker", "无法打开系统文件对话框"));
    }
    FILEOPENDIALOGOPTIONS options = FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM;
    if (pickFolders)
        options |= FOS_PICKFOLDERS;
    if (many)
        options |= FOS_ALLOWMULTISELECT;
    dialog->SetOptions(options);
    dialog->SetTitle(reinterpret_cast<LPCWSTR>(title.utf16()));
    if (!start.isEmpty()) {
        const QString native = QDir::toNativeSeparators(start);
        if (SUCCEEDED(
                SHCreateItemFromParsingName(reinterpret_cast<LPCWSTR>(native.utf16()), nullptr, IID_PPV_ARGS(&folder))))
            dialog->SetFolder(folder);
    }
    // Show also fails when the user cancels, so a cancel and an error both return none.
    if (FAILED(dialog->Show(nullptr))) {
        cleanUp();
        return std::nullopt;
    }
    result = QStringList();
    DWORD count = 0;
    // From here on the result is an empty list rather than none, so a confirmed dialog whose items
    // cannot be read still counts as chosen.
    if (SUCCEEDED(dialog->GetResults(&items)) && SUCCEEDED(items->GetCount(&count))) {
        for (DWORD i = 0; i < count; ++i) {
            IShellItem *item = nullptr;
            if (FAILED(items->GetItemAt(i, &item)))
                continue;
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path)
                result->append(QString::fromWCharArray(path));
            if (path)
                CoTaskMemFree(path);
            item->Release();
        }
    }
    cleanUp();
    return result;
}

} // namespace

namespace NativePicker {

QStringList pickFiles()
{
    const auto chosen = show(false, true, QCoreApplication::translate("NativePicker", "选择要上传的文件"), QString());
    return chosen ? *chosen : QStringList();
}

std::optional<QString> pickDirectory(const QString &title, const QString &start)
{
    const auto chosen = show(true, false, title, start);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen->first();
}

} // namespace NativePicker
