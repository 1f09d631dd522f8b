// The session half of AppState: automatic login, login, logout, reloading the listing.

#include "state/app_state.h"

#include "models/errors.h"
#include "services/settings_store.h"
#include "services/window_memory.h"

namespace {

QString failureText(const std::exception &error, const QString &prefix)
{
    if (const auto *refusal = dynamic_cast<const AlistApiException *>(&error))
        return refusal->message();
    return prefix + errorText(error);
}

} // namespace

QCoro::Task<> AppState::bootstrap()
{
    const auto saved = co_await m_configStore.load();
    if (!saved)
        co_return;
    m_config = saved;
    const ServerConfig config = *saved;
    co_await login(config);
}

QCoro::Task<> AppState::login(ServerConfig config)
{
    if (m_loggingIn)
        co_return; // the Enter key may ask twice
    m_loggingIn = true;
    m_loading = true;
    m_error.reset();
    notify();

    try {
        auto api = std::make_shared<AlistApi>(config);
        co_await api->login();
        if (m_api)
            m_api->dispose();
        m_api = api;
        startSessionServices();
        m_config = config;
        m_loggedIn = true;
        co_await m_configStore.save(config);

        try {
            m_storages = co_await api->storages();
        } catch (const std::exception &) {
            m_storages.clear();
        }

        if (WindowMemory::viewMode() == u"grid")
            m_viewMode = ViewMode::Grid;
        const QString last = WindowMemory::lastPath();
        const QStringList tabs = categories();
        if (last != u"/" && (tabs.contains(last) || last.startsWith(u'/'))) {
            m_currentPath = last;
            if (tabs.contains(last))
                m_categoryIndex = int(tabs.indexOf(last));
        }
        co_await refresh();
        if (m_error && !m_error->isEmpty()) {
            // The remembered folder is gone: open the root, quietly.
            m_error.reset();
            m_currentPath = QStringLiteral("/");
            m_categoryIndex = 0;
            co_await refresh();
        }
    } catch (const std::exception &error) {
        m_error = failureText(error, QStringLiteral("连接失败："));
    }
    m_loggingIn = false;
    m_loading = false;
    notify();
}

QCoro::Task<> AppState::logout()
{
    stopSessionServices();
    if (m_api) {
        m_api->dispose();
        m_api.reset();
    }
    m_loggedIn = false;
    m_config.reset();
    m_items.clear();
    m_currentPath = QStringLiteral("/");
    m_section = HomeSection::Files;
    m_selected.clear();
    m_query.clear();
    ++m_listingGeneration; // a listing still on its way belongs to the old session
    co_await m_configStore.clear();
    notify();
}

QCoro::Task<> AppState::refresh()
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        co_return;
    const quint64 generation = ++m_listingGeneration;
    const QString path = m_currentPath;
    m_loading = true;
    m_error.reset();
    notify();

    std::optional<QList<FileItem>> listed;
    std::optional<QString> failure;
    try {
        const FileListResult result = co_await api->list(path);
        QList<FileItem> items;
        items.reserve(result.content.size());
        for (const QJsonObject &entry : result.content)
            items.append(FileItem::fromJson(entry));
        listed = std::move(items);
    } catch (const std::exception &error) {
        failure = failureText(error, QStringLiteral("加载失败："));
    }
    if (generation != m_listingGeneration)
        co_return; // a newer listing has started; it owns `loading` and `items`
    if (listed)
        m_items = std::move(*listed);
    m_error = failure;
    m_loading = m_loggingIn;
    notify();
}

void AppState::setConcurrent(int count)
{
    Q_UNUSED(count);
    // The transfer queue applies qBound(1, count, 6) here once it exists.
}

void AppState::startSessionServices()
{
    // The transfer queue (with SettingsStore::instance()->concurrent()) and the recycle bin of
    // the new session are created here once they exist.
}

void AppState::stopSessionServices()
{
    // The transfer queue is cancelled and disposed, the recycle bin dropped, here.
}
