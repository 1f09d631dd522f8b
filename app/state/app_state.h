#pragma once

#include "models/file_item.h"
#include "models/server_config.h"
#include "models/storage_entry.h"
#include "net/alist_api.h"
#include "storage/config_store.h"
#include "storage/saved_servers.h"
#include "transfers/transfer_manager.h"
#include "trash/trash_service.h"
#include "state/enums.h"
#include "state/folder_history.h"
#include "state/listing_order.h"
#include "state/name_selection.h"
#include "state/remote_clipboard.h"
#include "state/selection_paths.h"
#include "state/server_tasks.h"
#include "state/tree_walk.h"
#include "utils/failure_advice.h"
#include "utils/name_conflicts.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

/// The one observable application state the screens render: the session, the current folder
/// and its listing, sorting, selection, history, search and quick-folder tabs. Screens connect to
/// changed() while shown and re-read what they display.
class QueueKeeper;

class AppState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppState)

public:
    static constexpr int kSearchDepth = 6;
    static constexpr int kSearchLimit = 300;
    static constexpr int kScanDepth = 5;
    static constexpr int kScanLimit = 500;
    /// Folder listings a search or scan fetches ahead of the one it reads.
    static constexpr int kWalkListingsInFlight = 4;
    static constexpr std::chrono::milliseconds kSearchDebounce{600};

    /// `prefs` holds the recycle-bin index; without one, the settings' store is used.
    explicit AppState(ConfigStore configStore = ConfigStore(), std::shared_ptr<PreferenceStore> prefs = nullptr,
                      QObject *parent = nullptr);
    ~AppState() override;

    /// Whether each server and account's queue is kept on disk between sessions (QueueJournal)
    /// and brought back paused at the next login; the program turns it on.
    bool keepsQueue = false;

    // Session (state/session.cpp)
    /// Signs in with the saved login, unless `offeredServer` (an address the program was started
    /// with) names another server: then the login shows that address.
    QCoro::Task<> bootstrap(std::optional<QString> offeredServer = std::nullopt);
    /// An address handed over from outside (a second start of the program): shown on the login
    /// when nobody is signed in or signing in; ignored otherwise.
    void offerServer(const QString &address);
    /// The address offered last that the login has not taken yet.
    const std::optional<QString> &offeredServer() const { return m_offeredServer; }
    void clearOfferedServer() { m_offeredServer.reset(); }
    /// Ignored while a login is running; failures land in error(). A login that succeeds goes to
    /// the top of savedServers(), its password kept (there and for the next start's automatic
    /// login) only when `rememberPassword`.
    QCoro::Task<> login(ServerConfig config, bool rememberPassword = true);
    /// Ends the session and forgets the saved login. `keepQueue`: the unfinished tasks stay in the
    /// journal for the next login; otherwise they are cleared, their partial files with them.
    QCoro::Task<> logout(bool keepQueue = true);

    // The servers signed in to before (state/saved_server_list.cpp)
    /// Newest first; the password only where the user asked to remember it.
    const QList<ServerConfig> &savedServers() const { return m_savedServers; }
    /// Takes the entry of `account`'s account off the list (its saved login too, when it is the
    /// one the next start would sign in with).
    QCoro::Task<> forgetServer(ServerConfig account);
    /// Logs out and asks the login screen to offer the list first.
    QCoro::Task<> switchServer();
    /// Set by switchServer() until the login screen has put the list in front.
    bool choosingServer() const { return m_choosingServer; }
    void clearChoosingServer() { m_choosingServer = false; }
    /// The server no longer accepts the session `api` belongs to: it ends like a logout, but
    /// the server address and user name stay (saved and shown for the next login), partial
    /// downloads stay, and the login screen says why.
    QCoro::Task<> expireSession(const AlistApi *api);
    /// Reloads the current folder; a listing overtaken by a newer one is dropped.
    QCoro::Task<> refresh(AlistApi::Freshness freshness = AlistApi::Freshness::Cached);
    /// The user's refresh: the current folder read anew from its storage, past the server's
    /// cache, so that what another program added there shows up.
    QCoro::Task<> reload() { return refresh(AlistApi::Freshness::Fresh); }
    void setConcurrent(int count);
    /// The speed limits (bytes per second, 0 for none) and the connections of one large
    /// download, applied at once to what runs.
    void setTransferPace(qint64 downloadLimit, qint64 uploadLimit, int connectionsPerFile);

    // Navigation, sorting, selection (state/navigation.cpp)
    /// Shows `path` (a new history entry); `freshness` as for refresh().
    QCoro::Task<> open(QString path, AlistApi::Freshness freshness = AlistApi::Freshness::Cached);
    QCoro::Task<> goBack();
    QCoro::Task<> goForward();
    bool canGoBack() const { return m_history.canGoBack(); }
    bool canGoForward() const { return m_history.canGoForward(); }
    QStringList pathSegments() const;
    QString pathAtSegment(int index) const;
    QString fullPath(const FileItem &item) const;
    void sortBy(SortField field);
    /// Computed once per change of the listing, the query or the sort order, then cached.
    const QList<FileItem> &visibleItems() const;
    const QList<FileItem> &displayItems() const;
    bool isSelected(const QString &name) const { return m_selected.contains(name); }
    void toggleSelect(const FileItem &item);
    void selectAll();
    /// `items` (shown items) become the selection, in their order.
    void setSelection(const QList<FileItem> &items);
    void clearSelection();
    bool allSelected() const;
    QList<FileItem> selectedItems() const;
    void setViewMode(ViewMode mode);
    void goSection(HomeSection section);
    std::optional<QString> thumbUrl(const FileItem &item) const;

    // What the server tells of the folder shown (state/folder_access.cpp)
    /// The administrator's readme (below the list) and header (above it) of the folder shown.
    QString readme() const { return m_factsPath == m_currentPath ? m_readme : QString(); }
    QString header() const { return m_factsPath == m_currentPath ? m_header : QString(); }
    /// Why nothing new can be made in the folder shown (a virtual level of the server); none
    /// when it can, or when that cannot be told.
    std::optional<QString> whyNoNewItems() const;
    /// Whether the folder at `path` is a virtual level, as far as can be told.
    bool isVirtualLevel(const QString &path) const;
    /// The folder whose listing the server refused for want of its password; none otherwise.
    const std::optional<QString> &lockedFolder() const { return m_lockedFolder; }
    /// The password sent for lockedFolder() was refused (as opposed to none being known).
    bool lockedPasswordWrong() const { return m_lockedPasswordWrong; }
    /// Counts the refusals for want of a password, so each is asked about once.
    quint64 lockCount() const { return m_lockCount; }
    /// Lists the folder shown again sending `password` for `folder` (and the folders below it);
    /// once the folder opens with it, it is sent from then on and kept for later sessions when
    /// `remember` (a kept one is let go otherwise). A refused password is forgotten.
    QCoro::Task<> unlock(QString folder, QString password, bool remember);

    // File operations (state/file_operations.cpp)
    static QString kNothingMovedToTrash();
    static QString kLoginNotSaved();
    QCoro::Task<> mkdir(QString name);
    QCoro::Task<> rename(FileItem item, QString newName);
    /// Moves or copies the selection into `targetDir`. Names the target holds are decided by
    /// `ask` (替换 / 跳过 / 保留两者; no `ask`: kept beside); cancelling changes nothing.
    QCoro::Task<> moveSelected(QString targetDir, ConflictRun::Ask ask = {});
    QCoro::Task<> copySelected(QString targetDir, ConflictRun::Ask ask = {});

    // Targets of a move or copy (state/folder_targets.cpp)
    /// The folders directly inside `path` by name, the client's own left out. Throws
    /// AlistApiException on a refusal and when nobody is signed in.
    QCoro::Task<QStringList> subfolders(QString path);
    /// Makes `name` inside `parent`, throwing on a refusal; the folder shown is read again when
    /// it is `parent`.
    QCoro::Task<> makeFolderIn(QString parent, QString name);
    /// The selection's full server paths, in selection order.
    QStringList selectedPaths() const;
    /// The selected items as shown (listing entries, or search results with their full path).
    QList<FileItem> selectedShown() const;

    // The program's own clipboard (state/move_copy.cpp)
    /// Puts `items` (shown items) on the clipboard, to be copied or, with `cut`, moved by paste().
    void clip(const QList<FileItem> &items, bool cut);
    void clearClipboard();
    const RemoteClipboard &clipboard() const { return m_clipboard; }
    /// Copies the clipboard's items into the folder shown, or moves them there when they were cut
    /// (the clipboard is empty afterwards). Names the folder holds are asked about as in a move.
    QCoro::Task<> paste(ConflictRun::Ask ask = {});
    /// Moves or (`copy`) copies `items` (shown items) into `targetDir`, as a paste would.
    QCoro::Task<> moveOrCopyShown(QList<FileItem> items, QString targetDir, bool copy, ConflictRun::Ask ask = {});
    /// What a move of the selection into the recycle bin did.
    struct TrashOutcome
    {
        int moved = 0; ///< items that reached the recycle bin
        /// The full paths of items whose storage keeps no recycle bin: they are still where
        /// they were, and may be deleted for good once the user agrees.
        QStringList refusedNames;
        QStringList refusedStorages; ///< the roots of those storages
        QString serverWords; ///< the first refusal in the server's words
        const AlistApi *session = nullptr; ///< the session the paths belong to
    };
    QCoro::Task<TrashOutcome> deleteSelected();
    /// "“/网盘” 不支持回收站：…" for a refusal of deleteSelected().
    static QString trashRefusalText(const TrashOutcome &outcome);
    QCoro::Task<> deleteForever(QStringList names);
    /// Deletes for good what deleteSelected() could not move, once the user agreed; nothing
    /// when the session it came from has ended (the paths would name another account's files).
    QCoro::Task<> deleteRefused(TrashOutcome outcome);
    QCoro::Task<QString> shareLink(FileItem item);
    /// The selected items of the listing, or in search mode the selected results. A file whose
    /// name `localDir` holds is decided by the stored default (keep both unless changed) or, when
    /// that is to ask, by `ask`; cancelling queues nothing.
    void downloadSelected(const QString &localDir, ConflictRun::Ask ask = {});
    void downloadOne(const FileItem &item, const QString &localDir, ConflictRun::Ask ask = {});
    /// Uploads files and folders into the current folder, or `into` another one. A file whose
    /// name the folder holds is decided by the stored default or, when that is to ask, by `ask`
    /// (no `ask`: kept beside the old one); cancelling queues nothing. Nothing is ever replaced
    /// unasked.
    QCoro::Task<> uploadFiles(QStringList paths, ConflictRun::Ask ask = {}, std::optional<QString> into = {});
    QCoro::Task<> waitQueueThenRefresh();

    // Search and quick folders (state/search.cpp)
    void setQuery(const QString &text);
    void clearSearch();
    bool isSearchMode() const;
    QCoro::Task<> runSearch(QString text);
    QCoro::Task<QList<FileItem>> searchTree(QString text);
    /// Where the results shown came from: the server's index, or a walk of the folders.
    enum class SearchSource { Walk, Index };
    SearchSource searchSource() const { return m_searchSource; }
    /// Opens the folder that holds a search result, read anew when the result came from the
    /// index (which may be older than the folder). False when the folder does not hold it
    /// (any more); true also when it could not be read or another folder is shown by now.
    QCoro::Task<bool> openResult(FileItem result);
    /// Folders listed and files found so far, reported after each folder a scan lists.
    using ScanProgress = TreeWalk::Progress;
    QCoro::Task<QList<FileItem>> scanByType(std::function<bool(const FileItem &)> test, ScanProgress progress = {});
    /// 1 lists one folder at a time (the benchmark's and the tests' reference walk).
    void setWalkListingsInFlight(int count) { m_walkListingsInFlight = qMax(1, count); }
    QStringList categories() const;
    QCoro::Task<> switchCategory(int index);

    // The server's background work (state/offline_download.cpp)
    /// The tools the server downloads URLs with; empty when it names none or refuses.
    QCoro::Task<QStringList> offlineDownloadTools();
    /// Has the server download each URL into the current folder with `tool`; the tasks it made
    /// are followed. The failure in the user's words, "" when the server took them.
    QCoro::Task<QString> addOfflineDownload(QStringList urls, QString tool);

    // Fields
    const ConfigStore &configStore() const { return m_configStore; }
    const std::optional<ServerConfig> &config() const { return m_config; }
    /// Server address and user name (no password) of a login the server stopped accepting,
    /// for the login screen to offer again; none otherwise.
    const std::optional<ServerConfig> &expiredLogin() const { return m_expiredLogin; }
    AlistApi *api() const { return m_api.get(); }
    TransferManager *transferManager() const { return m_transferManager.get(); }
    TrashService *trashService() const { return m_trashService.get(); }
    /// The server's background work this session follows; null when signed out.
    ServerTasks *serverTasks() const { return m_serverTasks.get(); }
    bool loggedIn() const { return m_loggedIn; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    /// What the error bar says about error(): advice by what failed, not its raw text.
    QString errorAdvice() const;
    ViewMode viewMode() const { return m_viewMode; }
    HomeSection section() const { return m_section; }
    const QString &currentPath() const { return m_currentPath; }
    const QList<FileItem> &items() const { return m_items; }
    SortField sortField() const { return m_order.field(); }
    SortDir sortDir() const { return m_order.dir(); }
    /// Selected names, in the order they were selected.
    const QStringList &selected() const { return m_selected.names(); }
    const QStringList &history() const { return m_history.paths(); }
    int historyIndex() const { return m_history.index(); }
    const QString &query() const { return m_query; }
    bool searching() const { return m_searchRuns > 0; }
    const QList<FileItem> &searchResults() const { return m_searchResults; }
    int categoryIndex() const { return m_categoryIndex; }
    const QList<StorageEntry> &storages() const { return m_storages; }

    /// Emits changed() to every listener, synchronously.
    void notify();

signals:
    void changed();
    /// The session's client, queue and recycle bin are about to go (logout, a new login, the
    /// state's end): whoever borrows them lets go now, while they still exist.
    void sessionEnding();
    /// The server's background tasks changed (one came, progressed or ended).
    void serverTasksChanged();
    /// The server took `count` tasks of this client to do in the background.
    void serverTasksStarted(int count);

private:
    QCoro::Task<> moveOrCopySelected(QString targetDir, bool copy, ConflictRun::Ask ask);
    /// Moves or copies the grouped items into `targetDir`; `known` holds what is known of them by
    /// full path (an item not in it is sent as it is, and the server refuses a taken name).
    /// True once the server has done it.
    QCoro::Task<bool> moveOrCopy(QList<SelectionPaths::FolderGroup> groups, QHash<QString, FileItem> known,
                                 QString targetDir, bool copy, ConflictRun::Ask ask);
    /// `entries` into `targetDir` after the target rule's check; true once the server has done it.
    QCoro::Task<bool> moveOrCopyEntries(QList<RemoteClipboard::Entry> entries, QString targetDir, bool copy,
                                        ConflictRun::Ask ask);
    /// Shown items as the folder each is in and its own name there.
    QList<RemoteClipboard::Entry> entriesOf(const QList<FileItem> &items) const;
    /// The downloads' local names decided (see settleDownloadConflicts); false when cancelled.
    bool settleLocalNames(QList<std::pair<QString, QList<TransferManager::DownloadRecord>>> &files,
                          const QString &localDir, ConflictRun::Ask ask);
    /// Runs a server change; a refusal becomes `error` in the user's words (about `itemName`)
    /// and the server's own in the log; other failures reach the caller.
    QCoro::Task<bool> serverChange(std::function<QCoro::Task<>()> change, QString itemName = {});
    QCoro::Task<> jumpTo(QString path);
    /// The folder passwords this account kept from earlier sessions, handed to the client.
    void applyKeptPasswords(AlistApi &api) const;
    void followCategory(const QString &path);
    /// The session's transfer queue and (once it exists) recycle bin start and stop here.
    void startSessionServices();
    /// Downloads keep their partial files, whether running, waiting or paused: the same
    /// download started again resumes them. Only the user's own 取消 discards one.
    void stopSessionServices();
    /// Stops the clients first, then the services (logout, expiry and destruction).
    void endSession();
    /// Back to what nobody signed in sees: no login, the root folder, no selection or search.
    void forgetSignedIn();

    /// Puts a successful login at the top of the server list and saves the list.
    void rememberServer(const ServerConfig &login, bool keepPassword);
    /// The list as saved, with the saved login of an earlier version added when it is missing.
    void loadSavedServers(const std::optional<ServerConfig> &savedLogin);

    ConfigStore m_configStore;
    SavedServers m_serverFile;
    QList<ServerConfig> m_savedServers;
    bool m_choosingServer = false;
    std::optional<ServerConfig> m_config;
    std::optional<ServerConfig> m_expiredLogin;
    std::optional<QString> m_offeredServer;
    std::shared_ptr<AlistApi> m_api;
    std::shared_ptr<AlistApi> m_pendingApi; ///< the client of a login still in progress
    std::unique_ptr<TransferManager> m_transferManager;
    std::unique_ptr<ServerTasks> m_serverTasks;
    std::unique_ptr<TrashService> m_trashService;
    std::unique_ptr<QueueKeeper> m_queueKeeper;
    std::shared_ptr<PreferenceStore> m_prefs;
    bool m_loggedIn = false;
    bool m_loading = false;
    bool m_loggingIn = false;
    std::optional<QString> m_error;
    /// What the error came from, when it came from a caught failure (its text is error()'s then).
    std::optional<Failure> m_failure;
    void setFailure(Failure failure);
    ViewMode m_viewMode = ViewMode::List;
    HomeSection m_section = HomeSection::Files;
    QString m_currentPath = QStringLiteral("/");
    QList<FileItem> m_items;
    ListingOrder m_order;
    NameSelection m_selected;
    RemoteClipboard m_clipboard;
    FolderHistory m_history;
    QString m_query;
    int m_searchRuns = 0;
    QList<FileItem> m_searchResults;
    SearchSource m_searchSource = SearchSource::Walk;
    SearchSource m_runningSource = SearchSource::Walk;
    QTimer m_searchTimer;
    quint64 m_searchGeneration = 0;
    int m_walkListingsInFlight = kWalkListingsInFlight;
    int m_categoryIndex = 0;
    QList<StorageEntry> m_storages;
    quint64 m_listingGeneration = 0;
    bool m_listingInFlight = false;
    QString m_readme;
    QString m_header;
    QString m_provider;
    QString m_factsPath; ///< the folder m_readme, m_header and m_provider are of
    std::optional<QString> m_lockedFolder;
    bool m_lockedPasswordWrong = false;
    quint64 m_lockCount = 0;
};
