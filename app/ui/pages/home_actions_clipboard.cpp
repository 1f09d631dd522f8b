// Copy, cut and paste: the program's own items, and local files from the system's clipboard.

#include "ui/pages/home_actions.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

/// Marks the system clipboard's content as the program's own items, so a paste tells them
/// from files copied in the file manager afterwards.
QString ownFormat()
{
    return QStringLiteral("application/x-nuvra-items");
}

} // namespace

void HomeActions::clip(bool cut, const std::optional<FileItem> &alone)
{
    const QList<FileItem> items = alone ? QList<FileItem>{*alone} : m_state.selectedShown();
    if (items.isEmpty())
        return;
    m_state.clip(items, cut);
    const QString paths = m_state.clipboard().paths().join(u'\n');
    auto *mime = new QMimeData;
    mime->setData(ownFormat(), paths.toUtf8());
    mime->setText(paths);
    if (QClipboard *system = QGuiApplication::clipboard())
        system->setMimeData(mime);
    else
        delete mime;
    const int count = int(items.size());
    if (cut)
        toast(QCoreApplication::translate("HomeActions", "已剪切 %n 项，按 Ctrl+V 移到打开的文件夹", nullptr, count));
    else
        toast(QCoreApplication::translate("HomeActions", "已复制 %n 项，按 Ctrl+V 粘贴", nullptr, count));
}

void HomeActions::paste()
{
    const QClipboard *system = QGuiApplication::clipboard();
    const QMimeData *mime = system ? system->mimeData() : nullptr;
    const bool ours = mime && mime->hasFormat(ownFormat());
    QStringList local;
    if (mime && !ours) {
        for (const QUrl &url : mime->urls()) {
            if (url.isLocalFile())
                local.append(url.toLocalFile());
        }
    }
    if (!local.isEmpty()) {
        fireAndForget(m_state.uploadFiles(local, conflictQuestion()));
        return;
    }
    if (!m_state.clipboard().isEmpty()) {
        fireAndForget(m_state.paste(conflictQuestion()));
        return;
    }
    toast(QCoreApplication::translate("HomeActions", "剪贴板里没有可粘贴的文件"));
}
