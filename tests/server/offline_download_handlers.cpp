/*
 * Serves the two offline-download endpoints: one lists the single supported tool name, the other
 * queues one download task per non-empty URL. The add handler checks the user, the
 * offline-download permission, the bound request fields, the joined target path and the write
 * permission, in that order, and returns after the first error reply. Each URL then checks the
 * storage, the folder and the tool again, so an error in a later URL replaces the reply: tasks
 * already queued for earlier URLs stay queued but are not reported.
 */
#include "api_common.h"
#include "handlers.h"
#include "task_work.h"

#include <QJsonArray>

namespace qovtest::detail {

namespace {

const char kTool[] = "SimpleHttp";

} // namespace

void handleOfflineDownloadTools(Exchange &ex)
{
    ex.replyData(QJsonArray{kTool});
}

void handleAddOfflineDownload(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    if (!user->can(perm::kOfflineDownload)) {
        ex.replyError(403, QStringLiteral("permission denied"));
        return;
    }
    const auto bound = bindRequest(ex, "AddOfflineDownloadReq",
                                   {{"urls", "Urls", FieldType::StringList},
                                    {"path", "Path", FieldType::String},
                                    {"tool", "Tool", FieldType::String},
                                    {"delete_policy", "DeletePolicy", FieldType::String}});
    if (!bound)
        return;
    const auto path = joinUserPath(ex, *user, bound->string("path"));
    if (!path)
        return;
    // CanWrite: the write bit (the write grants of metas are not imitated).
    if (!user->can(perm::kWrite)) {
        ex.replyError(403, QStringLiteral("permission denied"));
        return;
    }
    const QString tool = bound->string("tool");
    QJsonArray created;
    // Blank and whitespace-only URLs are skipped without an error, so a request holding only
    // blanks is answered with an empty "tasks" array.
    for (const QString &given : bound->list("urls")) {
        const QString url = given.trimmed();
        if (url.isEmpty())
            continue;
        // AddURL checks the target before the tool; a missing folder is made by the download.
        const auto location = ex.core.storages.locate(*path);
        if (!location) {
            ex.replyError(500, storageNotFound(*path));
            return;
        }
        // Only an object that exists and is not a folder is refused here; when getObj finds
        // nothing, the URL goes on.
        if (const auto target = getObj(ex.core.storages, *path).value; target && !target->entry.isDir) {
            ex.replyError(500, QStringLiteral("not a folder"));
            return;
        }
        // The tool is compared after the path checks, so a wrong tool on an unmounted path reports
        // the storage error instead. The message prefix depends on the profile.
        if (tool != QLatin1String(kTool)) {
            ex.replyError(500, QStringLiteral("%1: tool %2 not found")
                                   .arg(ex.core.isOpenList() ? QStringLiteral("failed get offline download tool")
                                                             : QStringLiteral("failed get tool"),
                                        tool));
            return;
        }
        const QString name =
            QStringLiteral("download %1 to [%2](%3)").arg(url, location->storage.mountPath, location->actualPath);
        const TaskInfo task =
            ex.core.tasks.add(TaskKind::OfflineDownload, name, *user, downloadWork(ex.core, url, *path));
        created.append(taskInfoJson(ex.core.profile, task));
    }
    ex.replyData(QJsonObject{{"tasks", created}});
}

} // namespace qovtest::detail
