// The session half of AppState: automatic login, login, logout, reloading the listing.

#include "state/app_state.h"
#include "transfers/queue_keeper.h"

#include "logging/crash_log.h"
#include "utils/fire_and_forget.h"
#include "models/errors.h"
#include "net/replacement_journal.h"
#include "utils/remote_paths.h"

#include "utils/failure_advice.h"

#include <QPointer>
#include "storage/settings_store.h"
#include "storage/window_memory.h"

#include <algorithm>

QString AppState::kLoginNotSaved()
{
    //: Start of an error text; the reason the login could not be saved follows it
    return tr("已登录，但登录信息未能保存：");
}

namespace {

// What a failure is shown as, with what it was, for the advice over it; `shown` holds %1 for
// the error's text.
Failure failureOf(const std::exception &error, const QString &shown)
{
    if (const auto *refusal = dynamic_cast<const AlistApiException *>(&error))
        return Failure::of(error, refusal->message());
    return Failure::of(error, shown.arg(errorText(error)));
}

} // namespace

QCoro::Task<> AppState::bootstrap(std::optional<QString> offeredServer)
{
    const QPointer<AppState> self(this);
    const auto saved = co_await m_configStore.load();
    if (!self)
        co_return;
    loadSavedServers(saved);
    if (offeredServer && (!saved || saved->baseUrl != *offeredServer)) {
        // Started for another server: its login is shown, the saved one waits.
        m_offeredServer = offeredServer;
        notify();
        co_return;
    }
    if (!saved)
        co_return;
    if (saved->password.isEmpty() && !saved->baseUrl.isEmpty()) {
        // Kept from a session the server ended: the user types the password again.
        m_expiredLogin = saved;
        notify();
        co_return;
    }
    m_config = saved;
    const ServerConfig config = *saved;
    co_await login(config);
}

QCoro::Task<> AppState::login(ServerConfig config, bool rememberPassword)
{
    if (m_loggingIn)
        co_return; // the Enter key may ask twice
    m_loggingIn = true;
    m_loading = true;
    m_error.reset();
    notify();

    const QPointer<AppState> self(this);
    // Logout and destruction dispose of a client that is still logging in, too.
    auto api = std::make_shared<AlistApi>(config);
    m_pendingApi = api;
    try {
        co_await api->login();
        if (!self)
            co_return;
        if (m_pendingApi != api)
            throw TransportError(tr("已退出登录"));
        m_pendingApi.reset();
        if (m_api)
            endSession(); // a login over a running session replaces it
        if (!self)
            co_return;
        m_api = api;
        applyKeptPasswords(*api);
        {
            const AlistApi *raw = api.get();
            api->setSessionLostHandler([self, raw] {
                if (self)
                    fireAndForget(self->expireSession(raw));
            });
        }
        startSessionServices();
        m_config = config;
        m_expiredLogin.reset();
        m_loggedIn = true;
        m_choosingServer = false;
        rememberServer(config, rememberPassword);
        // The server accepted the login, so the session runs even when it cannot be saved; the
        // user is told that the next start will ask again. Without its password the saved
        // login names the server and user for the next start, which asks for the password.
        std::optional<QString> saveFailure;
        try {
            ServerConfig next = config;
            if (!rememberPassword)
                next.password.clear();
            co_await m_configStore.save(next);
        } catch (const std::exception &error) {
            saveFailure = kLoginNotSaved() + errorText(error);
            CrashLog::error(QStringLiteral("APP"), *saveFailure);
        }
        if (!self)
            co_return;

        const QList<StorageEntry> storages = co_await api->storages();
        if (!self)
            co_return;
        if (m_api != api)
            throw TransportError(tr("已退出登录"));
        m_storages = storages;

        if (WindowMemory::viewMode() == u"grid")
            m_viewMode = ViewMode::Grid;
        const QString last = WindowMemory::lastPath();
        const QStringList tabs = categories();
        if (last != u"/" && (tabs.contains(last) || last.startsWith(u'/'))) {
            m_currentPath = last;
            if (tabs.contains(last))
                m_categoryIndex = int(tabs.indexOf(last));
        }
        const quint64 before = m_listingGeneration;
        co_await refresh();
        if (!self)
            co_return;
        // Only the login's own listing tells whether the remembered folder is gone; the user
        // may have opened another folder meanwhile.
        const bool ownListing = m_listingGeneration == before + 1;
        if (m_api == api && ownListing && m_error && !m_error->isEmpty()) {
            m_error.reset();
            m_currentPath = QStringLiteral("/");
            m_categoryIndex = 0;
            co_await refresh();
            if (!self)
                co_return;
        }
        if (saveFailure && m_api == api && !m_error)
            m_error = saveFailure;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // A login that a logout ended leaves no error behind.
        const bool superseded = m_pendingApi != api && m_api != api;
        if (m_pendingApi == api)
            m_pendingApi.reset();
        if (!superseded)
            setFailure(failureOf(error, tr("连接失败：%1")));
    }
    m_loggingIn = false;
    m_loading = m_listingInFlight;
    notify();
}

void AppState::offerServer(const QString &address)
{
    if (m_loggedIn || m_loggingIn)
        return;
    m_offeredServer = address;
    notify();
}

QCoro::Task<> AppState::logout(bool keepQueue)
{
    if (!keepQueue) {
        if (m_queueKeeper)
            m_queueKeeper->forget();
        if (m_transferManager)
            m_transferManager->clearAll();
    }
    endSession();
    m_expiredLogin.reset();
    forgetSignedIn();
    const QPointer<AppState> self(this);
    co_await m_configStore.clear();
    if (self)
        notify();
}

QCoro::Task<> AppState::expireSession(const AlistApi *api)
{
    if (!m_api || m_api.get() != api)
        co_return; // that session has ended already
    ServerConfig kept = m_api->config();
    kept.password.clear();
    CrashLog::write(QStringLiteral("AUTH"), QStringLiteral("登录已失效，回到登录页"));
    endSession();
    m_expiredLogin = kept;
    forgetSignedIn();
    m_error = SessionRenewal::kExpiredMessage();
    const QPointer<AppState> self(this);
    bool saved = false;
    try {
        co_await m_configStore.save(kept);
        saved = true;
    } catch (const std::exception &error) {
        CrashLog::error(QStringLiteral("APP"), errorText(error));
    }
    // The saved password is no good any more either way: it must not sign in again.
    if (!saved && self)
        co_await m_configStore.clear();
    if (self)
        notify();
}

void AppState::forgetSignedIn()
{
    m_loggedIn = false;
    m_config.reset();
    m_items.clear();
    m_currentPath = QStringLiteral("/");
    m_section = HomeSection::Files;
    m_selected.clear();
    m_clipboard.clear(); // its paths belong to the account that took them
    m_history.clear(); // so do the folders gone back and forth between
    m_query.clear();
    m_searchResults.clear();
    m_loading = false;
    m_lockedFolder.reset();
    m_lockedPasswordWrong = false;
    m_readme.clear();
    m_header.clear();
    m_provider.clear();
    m_factsPath.clear();
}

void AppState::endSession()
{
    if (m_api || m_pendingApi || m_transferManager || m_trashService)
        emit sessionEnding();
    // The old session's listings are stale before their connections are torn down below.
    ++m_listingGeneration;
    m_listingInFlight = false;
    m_clipboard.clear();
    // The queue is written as it stands before its transfers stop: what ran comes back paused.
    m_queueKeeper.reset();
    // First the clients: every operation still waiting on one ends now with an error, while the
    // queue and the recycle bin it may come back to are still alive. The queue stops starting
    // tasks before that, so a folder walk that ends here queues its files but runs none.
    if (m_transferManager)
        m_transferManager->dispose();
    if (const auto pending = std::exchange(m_pendingApi, nullptr))
        pending->dispose();
    if (const auto api = std::exchange(m_api, nullptr))
        api->dispose();
    // Then the services, which nothing waits on any more.
    stopSessionServices();
}
QCoro::Task<> AppState::refresh(AlistApi::Freshness freshness)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        co_return;
    const quint64 generation = ++m_listingGeneration;
    const QString path = m_currentPath;
    const QPointer<AppState> self(this);
    m_listingInFlight = true;
    m_loading = true;
    m_error.reset();
    notify();

    std::optional<QList<FileItem>> listed;
    FileListResult facts;
    std::optional<Failure> failure;
    bool locked = false;
    const bool passwordSent = !api->passwords().forPath(path).isEmpty();
    try {
        FileListResult result = co_await api->list(path, AlistApi::ListMode::Browse, freshness);
        QList<FileItem> items;
        items.reserve(result.content.size());
        for (const QJsonObject &entry : result.content) {
            FileItem item = FileItem::fromJson(entry);
            // The recycle bin's folder is the client's own housekeeping, not the user's file.
            if (!TrashService::isHousekeeping(RemotePaths::child(path, item.name())))
                items.append(std::move(item));
        }
        listed = std::move(items);
        result.content.clear();
        facts = std::move(result);
    } catch (const AlistApiException &refusal) {
        locked = FolderPasswords::isRefusal(refusal.message());
        failure = locked ? Failure::described(tr("“%1” 需要密码").arg(path)) : failureOf(refusal, tr("加载失败：%1"));
    } catch (const std::exception &error) {
        failure = failureOf(error, tr("加载失败：%1"));
    }
    if (!self || generation != m_listingGeneration)
        co_return; // a newer listing (or a logout) owns `loading` and `items` now
    if (listed)
        m_items = std::move(*listed);
    else if (locked)
        m_items.clear(); // nothing of the folder shown before stays under a locked one
    m_readme = facts.readme;
    m_header = facts.header;
    m_provider = facts.provider;
    m_factsPath = path;
    m_lockedFolder = locked ? std::optional<QString>(path) : std::nullopt;
    m_lockedPasswordWrong = locked && passwordSent;
    if (locked)
        ++m_lockCount;
    if (failure)
        setFailure(*failure);
    else
        m_error.reset();
    m_listingInFlight = false;
    m_loading = m_loggingIn;
    notify();
}

void AppState::setConcurrent(int count)
{
    if (!m_transferManager)
        return;
    m_transferManager->setMaxConcurrent(qBound(1, count, 6));
    m_transferManager->refresh();
}

void AppState::setTransferPace(qint64 downloadLimit, qint64 uploadLimit, int connectionsPerFile)
{
    if (!m_api)
        return;
    m_api->pace.download.setRate(downloadLimit);
    m_api->pace.upload.setRate(uploadLimit);
    m_api->pace.connectionsPerFile = std::clamp(connectionsPerFile, 1, TransferPace::kMaxConnectionsPerFile);
    if (m_transferManager)
        m_transferManager->refresh();
}

void AppState::startSessionServices()
{
    stopSessionServices();
    m_transferManager = std::make_unique<TransferManager>(m_api);
    const SettingsStore *settings = SettingsStore::instance();
    if (settings)
        setTransferPace(settings->downloadLimit(), settings->uploadLimit(), settings->connectionsPerFile());
    // A stored 0 or less would stall the queue for good: the queue takes 1…6 like setConcurrent.
    m_transferManager->setMaxConcurrent(settings ? int(std::clamp<qint64>(settings->concurrent(), 1, 6)) : 2);
    std::shared_ptr<PreferenceStore> prefs = m_prefs;
    if (!prefs && settings)
        prefs = settings->sharedPrefs();
    m_trashService = std::make_unique<TrashService>(m_api, prefs);
    m_serverTasks = std::make_unique<ServerTasks>(m_api);
    connect(m_serverTasks.get(), &ServerTasks::changed, this, &AppState::serverTasksChanged);
    connect(m_serverTasks.get(), &ServerTasks::taskEnded, this, [this](const ServerTask &, const QString &target) {
        // The folder the task filled shows what arrived; a task started elsewhere may have
        // filled the one on screen too.
        if (m_loggedIn && (target.isEmpty() || target == m_currentPath))
            fireAndForget(refresh());
    });
    m_serverTasks->look();
    if (keepsQueue) {
        m_queueKeeper =
            std::make_unique<QueueKeeper>(*m_transferManager, m_api->config().baseUrl, m_api->config().username);
        m_queueKeeper->restore();
    }
    if (prefs) {
        // Temporary files a replacing upload of an earlier run left on this account's server go.
        auto journal =
            std::make_shared<ReplacementJournal>(prefs, m_api->config().baseUrl + u'|' + m_api->config().username);
        m_api->setReplacementJournal(journal);
        fireAndForget(sweepReplacements(m_api, journal));
    }
}

void AppState::stopSessionServices()
{
    m_queueKeeper.reset();
    if (m_transferManager) {
        m_transferManager->dispose();
        m_transferManager.reset();
    }
    m_trashService.reset();
    if (m_serverTasks) {
        m_serverTasks->dispose();
        m_serverTasks.reset();
        emit serverTasksChanged();
    }
}

void AppState::setFailure(Failure failure)
{
    m_error = failure.text;
    m_failure = std::move(failure);
}

QString AppState::errorAdvice() const
{
    if (!m_error)
        return {};
    // The advice of the failure the text came from; a text set otherwise is the client's own.
    if (m_failure && m_failure->text == *m_error)
        return adviceFor(*m_failure);
    return adviceFor(Failure::described(*m_error));
}
