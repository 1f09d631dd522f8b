#pragma once

#include "models/file_item.h"
#include "models/file_list_result.h"
#include "models/server_config.h"
#include "models/server_task.h"
#include "models/storage_entry.h"
#include "net/folder_passwords.h"
#include "net/http_client.h"
#include "net/session_renewal.h"
#include "net/transfer_pace.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ReplacementJournal;
class CancelToken;

/// Bytes done so far and bytes expected in all (0 when unknown).
using ProgressFn = std::function<void(qint64 done, qint64 total)>;

/// The client of one AList server for one logged-in user: the JSON API, the session's token,
/// and the entries of single-file transfers (FileDownload and FileUpload move the bytes). Paths are the client's:
/// absolute, "/"-separated, relative to the user's root.
class AlistApi final
{
    Q_DISABLE_COPY_MOVE(AlistApi)

public:
    /// Entries asked for per listing page. Servers without a cap answer a folder of up to this
    /// many in one reply (each page request costs them a full read of the folder, so fewer is
    /// faster); newer AList caps "per_page" at 500, which the first page reveals, and the rest
    /// is then read at the server's size. 5,000 entries stay well inside `kMaxJsonBody`.
    static constexpr int kPageSize = 5000;
    /// Pages of one folder fetched at the same time after the first.
    static constexpr int kPagesInFlight = 4;
    /// A listing never reads more pages than this, whatever "total" says.
    static constexpr int kMaxPages = 400;
    /// The largest JSON reply read: a server that ignores "per_page" sends a 10,000-entry
    /// folder in one reply of about 4 MiB.
    static constexpr qint64 kMaxJsonBody = 8 * 1024 * 1024;
    static constexpr int kLinkCacheLimit = 64;
    static constexpr qint64 kWriteChunk = 1024 * 1024;
    static QString kStallMessage();

    explicit AlistApi(ServerConfig config);
    ~AlistApi();

    const ServerConfig &config() const { return m_config; }
    const std::optional<QString> &token() const { return m_token; }
    bool isAdmin() const { return m_isAdmin; }
    const QString &basePath() const { return m_basePath; }

    /// Time limits of transfers (tests shorten them). For uploads `stall` watches the body
    /// going out, and `headers` is replaced by uploadAnswerWait().
    ReplyLimits transferLimits{std::chrono::seconds(20), std::chrono::seconds(60), std::chrono::seconds(90)};
    /// Speed limits and connections of this session's transfers (the settings apply them).
    TransferPace pace;
    /// Limits of the JSON API calls.
    ReplyLimits jsonLimits{std::chrono::seconds(20), std::chrono::seconds(60), std::chrono::seconds(60), kMaxJsonBody};
    /// After the last body byte a server may copy the file to a cloud drive before it answers:
    /// the wait grows with the size (at `uploadStoreRate` bytes a second), never below the minimum.
    std::chrono::milliseconds uploadAnswerMinimum{std::chrono::minutes(10)};
    qint64 uploadStoreRate = 1024 * 1024;
    /// "per_page" of listings (tests page small folders with a smaller one).
    int listPageSize = kPageSize;
    std::chrono::milliseconds uploadAnswerWait(qint64 size) const;

    /// Which listings replace each other: a newer Browse listing stops an older one.
    enum class ListMode { Walk, Browse };
    /// Whether a listing may come from the server's folder cache, or must be read anew from the
    /// storage (what the user asks for by refreshing: a file another program added shows up).
    enum class Freshness { Cached, Fresh };

    /// What the server's public settings say about it, read at login.
    struct ServerFacts
    {
        QString version; ///< as the server writes it ("v3.45.0", "v4.2.5"), "" when unknown
        bool openList = false;
        /// The version read as AList's (v3 and before): its listings' "provider" is "unknown"
        /// only where no storage is. False when the settings could not be read or the version
        /// is not a number.
        bool alist = false;
        /// The server keeps a search index ("search_index" is not "none").
        bool searchIndex = false;
        /// The size of the pieces resumable uploads go up in (OpenList from v4.2.5 with
        /// "multipart_enabled"); 0 when the server takes only whole uploads.
        qint64 multipartChunk = 0;
    };

    /// One page of a server search: the items found (names are whole client paths) and the
    /// number of results the server counted, before it left out what the user may not see.
    struct SearchPage
    {
        QList<FileItem> items;
        qint64 total = 0;
        int received = 0; ///< entries the page held, those outside the user's root included
    };
    static constexpr int kSearchPageSize = 500;

    QCoro::Task<> login();
    QCoro::Task<> loadMe();
    /// The public settings; a server that does not answer them is taken for the plainest one.
    QCoro::Task<> loadFacts();
    const ServerFacts &facts() const { return m_facts; }
    /// The server answered a search "search not available": its settings were out of date.
    void noteNoSearchIndex() { m_facts.searchIndex = false; }
    /// The folder passwords this session knows: every request that takes one sends the
    /// password of the path's nearest folder that has one.
    FolderPasswords &passwords() { return m_passwords; }
    const FolderPasswords &passwords() const { return m_passwords; }
    /// Every page of a folder, in the server's order: the first page, then the others several
    /// at a time. A Browse listing overtaken by a newer one throws TransportError. A Fresh
    /// listing the server refuses to read anew ("Refresh without permission": it allows that only
    /// to accounts that may write) is read from its cache instead.
    QCoro::Task<FileListResult> list(QString path, ListMode mode = ListMode::Walk,
                                     Freshness freshness = Freshness::Cached);
    /// One page (from 1) of the server's index search below `parent`; throws the refusal when
    /// the server has no index ("search not available").
    QCoro::Task<SearchPage> search(QString parent, QString keywords, int page);
    /// The item at `path` as `fs/get` reports it; nullopt when the server refuses (not found).
    QCoro::Task<std::optional<FileItem>> stat(QString path);
    /// The storages: an administrator's from the storage list, anyone else's (or when the list
    /// is refused) the folders of the root.
    QCoro::Task<QList<StorageEntry>> storages();
    /// The server's storage list with mount paths as the server writes them (not relative to
    /// the base path); nullopt for anyone but an administrator, or when the list is refused.
    QCoro::Task<std::optional<QList<StorageEntry>>> adminStorages();
    QCoro::Task<QString> previewLink(QString path, bool forceRefresh = false);
    QCoro::Task<QString> rawLink(QString path);
    QCoro::Task<QString> shareLink(QString path);
    QCoro::Task<> mkdir(QString parentPath, QString name);
    /// Without `overwrite` the server refuses a name that is taken.
    QCoro::Task<> rename(QString path, QString newName, bool overwrite = false);
    /// The background tasks the server made of it (OpenList, across storages); none when it
    /// moved everything at once.
    QCoro::Task<QList<ServerTask>> move(QString srcDir, QString dstDir, QStringList names, bool overwrite = false);
    /// The background tasks the server made of it (across storages); none when it is done.
    QCoro::Task<QList<ServerTask>> copy(QString srcDir, QString dstDir, QStringList names, bool overwrite = false);
    QCoro::Task<> remove(QString dir, QStringList names);
    QCoro::Task<bool> exists(QString path);

    /// The tasks of one kind ("copy", "move", "offline_download", …) the server lists as not
    /// finished, or (`done`) as finished. Throws the refusal (a guest, a server without them).
    QCoro::Task<QList<ServerTask>> serverTasks(QString kind, bool done = false);
    /// One task as the server reports it now; nullopt when the server no longer knows it.
    QCoro::Task<std::optional<ServerTask>> serverTask(QString kind, QString id);
    /// "cancel", "retry" or "delete" of one task.
    QCoro::Task<> serverTaskAction(QString kind, QString id, QString action);
    /// The offline download tools the server offers ("aria2", "SimpleHttp", …).
    QCoro::Task<QStringList> offlineDownloadTools();
    /// Has the server download each URL into `dir` with `tool`; the tasks it made.
    QCoro::Task<QList<ServerTask>> addOfflineDownload(QStringList urls, QString dir, QString tool);
    /// A request of the upload API whose arguments travel in headers (resumable uploads): the
    /// server's envelope as it answered; a refused token is renewed and the request sent again.
    QCoro::Task<QJsonObject> headerCall(QByteArray verb, QString endpoint,
                                        QList<QPair<QByteArray, QByteArray>> headers);
    /// The account may add offline downloads (an administrator, or the permission bit).
    bool canOfflineDownload() const { return m_isAdmin || m_offlineDownload; }
    std::optional<QString> thumbUrl(const FileItem &item) const;

    /// Called once, from the event loop, when the server no longer accepts this session: it
    /// refused the renewed login, or a request renewed for already. Every request refused
    /// since fails with SessionRenewal::kExpiredMessage().
    void setSessionLostHandler(std::function<void()> handler) { m_onSessionLost = std::move(handler); }
    /// Where replacing uploads note their temporary files until they are renamed or removed.
    void setReplacementJournal(std::shared_ptr<ReplacementJournal> journal) { m_journal = std::move(journal); }
    bool sessionLost() const { return m_renewal.lost(); }
    /// The login has completed: from then on a refused token is renewed.
    bool renewable() const { return m_renewable; }

    /// The server-absolute form of a client path (the user's base path in front).
    QString abs(const QString &path) const;
    /// Ends the session's requests: those in flight fail with a transport error.
    void dispose();

    /// Downloads into `name` through `name.qovpart`, resuming the partial file only when the
    /// identity stored beside it matches the remote file now. False for a refusal (missing
    /// file) or a cancellation (the partial file stays); throws on broken transfers. `listed`
    /// (size and time from a listing) spares the look at the remote file when there is no
    /// partial file to resume; a reply of another size then takes that look and starts over.
    /// The finished file never replaces one that took its name meanwhile: it is saved as the
    /// next free "name (n).ext" instead and `onSavedAs` hears that name. `replace`: the user
    /// chose to replace the file of that name, which the finished file then takes the place of.
    QCoro::Task<bool> downloadFile(QString remotePath, QString localDir, QString name, ProgressFn onProgress,
                                   CancelToken *cancelToken, std::optional<FileItem> listed = std::nullopt,
                                   std::function<void(const QString &)> onSavedAs = {}, bool replace = false);
    /// Uploads never replace a file the folder holds (the server refuses, NameTakenError);
    /// with `replace` the bytes go to a temporary name beside it first, and only once the
    /// server holds them whole is that renamed over the old file (a cut upload leaves the old
    /// file as it was and the temporary one removed).
    QCoro::Task<bool> uploadFile(QString localPath, QString remoteDir, QString name, ProgressFn onProgress,
                                 CancelToken *cancelToken, bool replace = false);
    /// Creates every missing level of a folder path; never fails.
    QCoro::Task<> ensureDir(QString path);
    /// Deletes one file or folder from its parent.
    QCoro::Task<> removeDir(QString path);

    QString davUrl(const QString &path) const;
    QByteArray davAuth() const;

    /// The number of preview links held (for tests of the cache bound).
    qsizetype linkCacheSize() const { return m_linkCache.size(); }

private:
    struct Reply
    {
        int status = 0;
        QJsonObject envelope;
        bool ok() const;
    };

    QNetworkRequest jsonRequest(const QString &endpoint, bool withToken) const;
    /// One request; one the server refused for its token is sent again after a renewal.
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    QCoro::Task<Reply> send(QByteArray verb, QString endpoint, QJsonObject body, bool withToken = true,
                            Headers extra = {});
    QCoro::Task<Reply> sendOnce(QByteArray verb, QString endpoint, QJsonObject body, bool withToken,
                                Headers extra = {});
    QCoro::Task<Reply> loginRequest();
    /// Returns once a token newer than the one of `refusedGeneration` is in place, logging in
    /// again unless another request did or does; throws the expiry when the server refuses the
    /// login.
    QCoro::Task<> renewToken(quint64 refusedGeneration);
    /// Ends this session for good (once) and tells the owner; then throws the expiry.
    [[noreturn]] void loseSession(const QString &why);
    /// One upload, renewing a refused token; `overwrite` false makes the server refuse a
    /// name that is taken.
    QCoro::Task<bool> uploadRenewing(QString localPath, QString remoteDir, QString name, ProgressFn onProgress,
                                     CancelToken *cancelToken, bool overwrite);
    /// Removes a replacing upload's temporary file, whatever happens; false when it may still
    /// be there (the journal keeps it for the next sign-in).
    QCoro::Task<bool> dropReplacement(QString remoteDir, QString temporary);
    QCoro::Task<QJsonValue> call(QString endpoint, QJsonObject body, QString defaultMessage);
    QCoro::Task<> mutate(QString endpoint, QJsonObject body, QString defaultMessage);
    QCoro::Task<QString> linkUrl(QString path, QString defaultMessage);

    QCoro::Task<QJsonObject> listPage(QString path, int page, bool refresh = false);

    ServerConfig m_config;
    std::optional<QString> m_token;
    /// Set once the login has completed: from then on a refused token is renewed.
    bool m_renewable = false;
    /// Counts renewals. A renewed token may be the very text refused (the server signs the same
    /// claims within one second), so requests tell tokens apart by this, not by their text.
    quint64 m_tokenGeneration = 0;
    SessionRenewal m_renewal;
    std::function<void()> m_onSessionLost;
    HttpClient m_client{std::chrono::seconds(20)};
    quint64 m_browseGeneration = 0;
    QHash<QString, QString> m_linkCache;
    bool m_isAdmin = false;
    bool m_offlineDownload = false;
    ServerFacts m_facts;
    FolderPasswords m_passwords;
    QString m_basePath = QStringLiteral("/");
    std::shared_ptr<ReplacementJournal> m_journal;
};

/// The failure of a reply that was not a success: the server's message or `defaultMessage`.
[[noreturn]] void throwRefusal(const QJsonObject &envelope, const QString &defaultMessage, int httpStatus = 0);
