// Downloads into a folder the user picks, uploads from the pickers and drops, and dragging an
// item out of the window once it has been downloaded.

#include "ui/pages/home_actions.h"

#include "bridge/native_drop.h"
#include "logging/crash_log.h"
#include "utils/fire_and_forget.h"
#include "models/errors.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "ui/dialogs/conflict_dialog.h"
#include "ui/dialogs/text_prompt_dialog.h"
#include "ui/lists/thumbnail_loader.h"
#include "ui/widgets/feedback_overlay.h"
#include "utils/local_names.h"
#include "utils/local_paths.h"
#include "utils/remote_paths.h"
#include "utils/save_dir.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

/// One drag-out: what to download, where to, and whom to tell.
struct DragOutJob
{
    QPointer<TransferManager> manager;
    QPointer<QWidget> page;
    FileItem item;
    QString remotePath;
    QString saveDir;
};

void tell(const QPointer<QWidget> &page, const QString &text)
{
    if (page)
        FeedbackOverlay::toast(page, text);
}

bool under(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

/// The downloads of a folder's files (and of its subfolders that still have to be listed).
QList<TransferManager::TaskPtr> tasksOf(const TransferManager &manager, const QString &folder)
{
    QList<TransferManager::TaskPtr> found;
    for (const TransferManager::TaskPtr &task : manager.tasks()) {
        if (task->kind == TransferKind::Download && under(task->sourcePath, folder))
            found.append(task);
    }
    return found;
}

/// Queues the file; the id of the task that brings it, or none. A file queued before for the
/// same folder is not queued again, so its task is the one to watch.
std::optional<QString> queueFile(TransferManager &manager, const DragOutJob &job)
{
    const qsizetype before = manager.tasks().size();
    const qsizetype slash = job.remotePath.lastIndexOf(u'/');
    const QString remoteDir = slash <= 0 ? QStringLiteral("/") : job.remotePath.left(slash);
    manager.enqueueDownload({{job.item.displayName(), job.item.size()}}, remoteDir, job.saveDir);
    if (manager.tasks().size() > before)
        return manager.tasks().last()->id;
    const QString saveKey = LocalNames::targetKey(job.saveDir, manager.windowsNames);
    for (auto task = manager.tasks().crbegin(); task != manager.tasks().crend(); ++task) {
        if ((*task)->kind == TransferKind::Download && (*task)->sourcePath == job.remotePath
            && LocalNames::targetKey((*task)->targetDir, manager.windowsNames) == saveKey)
            return (*task)->id;
    }
    return std::nullopt;
}

enum class Wait { Done, Failed, Running, Gone };

Wait stateOf(const QList<TransferManager::TaskPtr> &tasks)
{
    if (tasks.isEmpty())
        return Wait::Gone;
    bool running = false;
    for (const TransferManager::TaskPtr &task : tasks) {
        if (task->state == TransferState::Failed || task->state == TransferState::Canceled)
            return Wait::Failed;
        running |= task->isUnfinished();
    }
    return running ? Wait::Running : Wait::Done;
}

QCoro::Task<> handOver(QPointer<QWidget> page, QString localPath)
{
    if (!page || !page->isVisible())
        co_return;
    try {
        const QStringList paths{localPath};
        const int result = co_await NativeDrop::instance().dragOut(paths);
        if (result < 0)
            tell(page, QCoreApplication::translate("HomeActions", "拖出失败，请重试"));
    } catch (const std::exception &error) {
        tell(page, QCoreApplication::translate("HomeActions", "拖出失败：%1").arg(errorText(error)));
    }
}

/// Waits for the download, then hands the local file or folder to the system's drag. A folder is
/// ready when every task of it has succeeded; one failure or cancellation ends the wait.
QCoro::Task<> runDragOut(DragOutJob job)
{
    const QDeadlineTimer deadline(HomeActions::kDragOutDeadline);
    std::optional<QString> fileTask;
    QString localFolder;
    if (job.item.isDir()) {
        const std::optional<QString> name = LocalNames::sanitize(job.item.displayName(), job.manager->windowsNames);
        localFolder = LocalPaths::join(job.saveDir, name.value_or(job.item.displayName()));
        try {
            const QString remote = job.remotePath;
            const QString saveDir = job.saveDir;
            co_await job.manager->enqueueDownloadFolder(remote, saveDir);
        } catch (const std::exception &error) {
            tell(job.page, QCoreApplication::translate("HomeActions", "拖出失败：%1").arg(errorText(error)));
            co_return;
        }
        if (!job.manager)
            co_return;
        if (tasksOf(*job.manager, job.remotePath).isEmpty()) {
            // An empty folder: the walk made it, there is nothing to wait for.
            const QPointer<QWidget> page = job.page;
            if (QFileInfo(localFolder).isDir())
                co_await handOver(page, localFolder);
            else
                tell(job.page, QCoreApplication::translate("HomeActions", "拖出失败：未能创建下载任务"));
            co_return;
        }
    } else {
        fileTask = queueFile(*job.manager, job);
        if (!fileTask) {
            tell(job.page, QCoreApplication::translate("HomeActions", "拖出失败：未能创建下载任务"));
            co_return;
        }
    }
    while (true) {
        if (deadline.hasExpired()) {
            tell(job.page, QCoreApplication::translate("HomeActions", "下载超时，已取消拖出"));
            co_return;
        }
        co_await QCoro::sleepFor(HomeActions::kDragOutPoll);
        if (!job.manager)
            co_return; // the session ended
        QList<TransferManager::TaskPtr> watched;
        if (fileTask) {
            if (const TransferManager::TaskPtr task = job.manager->byId(*fileTask))
                watched.append(task);
        } else {
            watched = tasksOf(*job.manager, job.remotePath);
        }
        switch (stateOf(watched)) {
        case Wait::Running:
            continue;
        case Wait::Gone:
            tell(job.page, QCoreApplication::translate("HomeActions", "下载超时，已取消拖出"));
            co_return;
        case Wait::Failed:
            tell(job.page, QCoreApplication::translate("HomeActions", "下载失败，已取消拖出"));
            co_return;
        case Wait::Done: {
            // Named: g++ 12 frees a conditional expression's result twice as a coroutine argument.
            const QPointer<QWidget> page = job.page;
            QString ready = localFolder;
            if (fileTask)
                ready = watched.first()->savedPath();
            co_await handOver(page, ready);
            co_return;
        }
        }
    }
}

QCoro::Task<> uploadDrop(QPointer<AppState> state, QStringList paths, ConflictRun::Ask ask, std::optional<QString> into)
{
    try {
        co_await state->uploadFiles(paths, std::move(ask), std::move(into));
    } catch (const std::exception &error) {
        CrashLog::write(QStringLiteral("DROP"), QStringLiteral("上传入队异常: ") + errorText(error));
    }
}

} // namespace

void HomeActions::setThumbnails(ThumbnailLoader *thumbnails)
{
    m_thumbnails = thumbnails;
}

ConflictRun::Ask HomeActions::conflictQuestion() const
{
    // Asked over the page while it is there; without it nothing is replaced.
    return [page = QPointer<QWidget>(m_page), theme = m_theme, thumbs = m_thumbnails,
            state = QPointer<AppState>(&m_state)](const ConflictQuestion &question) -> std::optional<ConflictAnswer> {
        if (!page)
            return ConflictAnswer{ConflictChoice::KeepBoth, true};
        const qreal ratio = page->devicePixelRatioF();
        const QSize pixels(int(ConflictDialog::kPictureSize * ratio), int(ConflictDialog::kPictureSize * ratio));
        // A local file is read at once; a server thumbnail comes from the list's loader, now
        // when it has it, else as soon as it arrives.
        QHash<QString, bool> waiting; // address -> whether it is the existing side's
        bool oldSide = false;
        const auto picture = [&](const QString &source) -> QPixmap {
            if (source.isEmpty())
                return {};
            if (!source.startsWith(QStringLiteral("http")) && QFileInfo(source).isFile())
                return localPicture(source, ratio);
            const AlistApi *api = state ? state->api() : nullptr;
            if (!thumbs || !api)
                return {};
            const QString url = source.startsWith(QStringLiteral("http")) ? source : api->config().baseUrl + source;
            QPixmap ready = thumbs->thumbnail(url, pixels);
            if (ready.isNull() && !thumbs->failed(url))
                waiting.insert(url, oldSide);
            else
                ready.setDevicePixelRatio(ratio);
            return ready;
        };
        ConflictPictures pictures;
        pictures.newSide = picture(question.newPicture);
        oldSide = true;
        pictures.oldSide = picture(question.oldPicture);
        auto *dialog = new ConflictDialog(question, theme, page, pictures);
        if (!waiting.isEmpty()) {
            QObject::connect(thumbs, &ThumbnailLoader::ready, dialog,
                             [dialog, thumbs, waiting, pixels, ratio](const QString &url) {
                                 const auto side = waiting.constFind(url);
                                 if (side == waiting.cend())
                                     return;
                                 QPixmap arrived = thumbs->thumbnail(url, pixels);
                                 arrived.setDevicePixelRatio(ratio);
                                 dialog->setPicture(side.value(), arrived);
                             });
        }
        return answerOf(dialog);
    };
}

QString HomeActions::saveDir()
{
    const SettingsStore *settings = SettingsStore::instance();
    return defaultSaveDir(settings ? settings->downloadDir() : QString());
}

QString HomeActions::dropSummary(const QStringList &paths)
{
    int folders = 0;
    for (const QString &path : paths)
        folders += QFileInfo(path).isDir() ? 1 : 0;
    const int files = int(paths.size()) - folders;
    QStringList parts;
    if (files > 0) {
        //: part of a summary like "2 个文件、1 个文件夹" (2 files, 1 folder)
        parts << QCoreApplication::translate("HomeActions", "%n 个文件", nullptr, files);
    }
    if (folders > 0) {
        //: part of a summary like "2 个文件、1 个文件夹" (2 files, 1 folder)
        parts << QCoreApplication::translate("HomeActions", "%n 个文件夹", nullptr, folders);
    }
    //: separator between "2 个文件" and "1 个文件夹" in a summary (in English ", ")
    return parts.join(QCoreApplication::translate("HomeActions", "、"));
}

void HomeActions::download(const std::optional<FileItem> &item)
{
    if (!m_state.transferManager())
        return;
    const bool selection = !m_state.selected().isEmpty();
    if (!selection && !item)
        return;
    const std::optional<QString> folder = pickSaveDir();
    if (!folder)
        return;
    if (selection)
        m_state.downloadSelected(*folder, conflictQuestion());
    else
        m_state.downloadOne(*item, *folder, conflictQuestion());
}

std::optional<QString> HomeActions::pickSaveDir()
{
    const QString folder = saveDir();
    QDir().mkpath(folder); // the picker opens in it, and a download without a question goes there
    const SettingsStore *settings = SettingsStore::instance();
    if (settings && !settings->askSaveDir())
        return folder;
    try {
        if (const std::optional<QString> picked =
                m_pickers.directory(QCoreApplication::translate("HomeActions", "选择下载位置"), folder))
            return picked;
    } catch (const std::exception &error) {
        CrashLog::write(QStringLiteral("PICK"), QStringLiteral("选择文件夹失败: ") + errorText(error));
    }
    if (!pageShown())
        return std::nullopt;
    return askSaveDir(m_page, m_theme, folder);
}

void HomeActions::pickAndUpload()
{
    if (refuseNewItems())
        return;
    const QStringList paths = m_pickers.files();
    if (!paths.isEmpty())
        fireAndForget(m_state.uploadFiles(paths, conflictQuestion()));
}

void HomeActions::pickFolderAndUpload()
{
    if (refuseNewItems())
        return;
    if (const std::optional<QString> folder =
            m_pickers.directory(QCoreApplication::translate("HomeActions", "选择要上传的文件夹"), QString()))
        fireAndForget(m_state.uploadFiles({*folder}, conflictQuestion()));
}

void HomeActions::onDropUpload(const QStringList &paths, const std::optional<QString> &into)
{
    if (!pageShown())
        return;
    if (paths.isEmpty()) {
        toast(QCoreApplication::translate("HomeActions", "没有可上传的文件（可能是不支持的快捷方式）"));
        return;
    }
    if (refuseNewItems(into))
        return;
    //: %1 is a summary like "2 个文件、1 个文件夹" (2 files, 1 folder), %2 the folder on the server
    toast(QCoreApplication::translate("HomeActions", "正在上传 %1 到 %2…")
              .arg(dropSummary(paths), into.value_or(m_state.currentPath())));
    fireAndForget(uploadDrop(&m_state, paths, conflictQuestion(), into));
}

void HomeActions::dragOutToExplorer(const FileItem &item)
{
    TransferManager *manager = m_state.transferManager();
    if (!manager) {
        toast(QCoreApplication::translate("HomeActions", "传输模块尚未就绪"));
        return;
    }
    const QString dir = saveDir();
    //: %1 is the item's name, %2 the local download folder
    toast(
        QCoreApplication::translate("HomeActions", "正在下载「%1」到 %2，完成后可拖出…").arg(item.displayName(), dir));
    DragOutJob job{manager, m_page, item, m_state.fullPath(item), dir};
    fireAndForget(runDragOut(job));
}
