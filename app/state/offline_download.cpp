// Downloads the server makes for the user: URLs fetched by one of its tools into a folder.

#include "state/app_state.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "utils/server_refusal.h"

#include <QPointer>

QCoro::Task<QStringList> AppState::offlineDownloadTools()
{
    // The coroutine keeps its own reference to the session's API across the await; with no session
    // it returns an empty tool list.
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        co_return {};
    try {
        co_return co_await api->offlineDownloadTools();
    } catch (const std::exception &error) {
        // A failure to read the tools only goes to the log; the caller then gets the empty list
        // below.
        CrashLog::write(QStringLiteral("TASK"), QStringLiteral("读取离线下载工具失败：%1").arg(errorText(error)));
    }
    co_return {};
}

QCoro::Task<QString> AppState::addOfflineDownload(QStringList urls, QString tool)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        co_return tr("未登录");
    // The folder is taken before the await, so the new tasks are tracked for the folder shown when
    // the request was made, even if the user moves on meanwhile.
    const QString folder = m_currentPath;
    const QPointer<AppState> self(this);
    QList<ServerTask> tasks;
    QString failure;
    try {
        tasks = co_await api->addOfflineDownload(urls, folder, tool);
    } catch (const AlistApiException &refusal) {
        CrashLog::write(QStringLiteral("TASK"), QStringLiteral("服务器拒绝离线下载：%1").arg(refusal.message()));
        failure = tr("离线下载未开始：%1").arg(ServerRefusal::inWords(refusal.message(), QString()));
    } catch (const std::exception &error) {
        failure = tr("离线下载未开始：%1").arg(errorText(error));
    }
    // If this object was destroyed or another session replaced the API during the await, the
    // failure text goes back to the caller only and is not set as this state's error.
    if (!self || m_api != api)
        co_return failure;
    if (!failure.isEmpty()) {
        m_error = failure;
        notify();
        co_return failure;
    }
    if (m_serverTasks) {
        m_serverTasks->track(tasks, folder);
        emit serverTasksStarted(int(tasks.size()));
    }
    co_return QString();
}
