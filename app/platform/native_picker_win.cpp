#include "platform/native_picker.h"

#include "models/errors.h"

#include <windows.h>
#include <shobjidl.h>

namespace {

// None when the dialog was dismissed; else zero or one path.
std::optional<QStringList> show(bool pickFolders, const QString &title)
{
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool uninitialize = init == S_OK || init == S_FALSE;
    IFileOpenDialog *dialog = nullptr;
    IShellItem *item = nullptr;
    std::optional<QStringList> result;
    const auto cleanUp = [&] {
        if (item)
            item->Release();
        if (dialog)
            dialog->Release();
        if (uninitialize)
            CoUninitialize();
    };
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog)))) {
        cleanUp();
        throw QovError(QStringLiteral("无法打开系统文件对话框"));
    }
    dialog->SetOptions(pickFolders ? (FOS_PICKFOLDERS | FOS_NOCHANGEDIR) : FOS_NOCHANGEDIR);
    dialog->SetTitle(reinterpret_cast<LPCWSTR>(title.utf16()));
    if (FAILED(dialog->Show(nullptr))) {
        cleanUp();
        return std::nullopt;
    }
    result = QStringList();
    if (SUCCEEDED(dialog->GetResult(&item))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path)
            result->append(QString::fromWCharArray(path));
        if (path)
            CoTaskMemFree(path);
    }
    cleanUp();
    return result;
}

} // namespace

namespace NativePicker {

QStringList pickFiles()
{
    const auto chosen = show(false, QStringLiteral("选择要上传的文件"));
    if (!chosen || chosen->isEmpty())
        return {};
    return QStringList{chosen->first()};
}

std::optional<QString> pickDirectory(const QString &title)
{
    const auto chosen = show(true, title);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen->first();
}

} // namespace NativePicker
