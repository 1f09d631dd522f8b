#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// An AList-compatible server for tests, the demo and the benchmarks. It serves real folders as
// Local storages on 127.0.0.1 and answers like the real server of the chosen profile
// (docs: alist-peer.md beside DESIGN.md):
//   JSON API    POST /api/auth/login[/hash], GET /api/auth/logout, GET /api/me,
//               /api/fs/list, /api/fs/get, /api/fs/search,
//               POST /api/fs/link|mkdir|rename|move|copy|remove|add_offline_download,
//               PUT /api/fs/put, GET /api/admin/storage/list, /api/public/settings,
//               /api/public/offline_download_tools, /ping
//   tasks       GET /api/task/<kind>/undone|done, POST .../info|cancel|delete|retry?tid=,
//               POST .../cancel_some|delete_some|retry_some (a JSON array of ids; data maps each
//               failed id to "task not found"), POST .../clear_done|clear_succeeded|retry_failed;
//               kinds upload, copy, move (OpenList only), offline_download,
//               offline_download_transfer, decompress. Users see their own tasks, the
//               administrator everyone's; an unknown or foreign tid is 404 "task not found"; the
//               user named "guest" is the guest account and gets 403 "You are a guest".
//   chunked     OpenList only, while enabled (setMultipart; else 403 "multipart upload is
//   uploads     disabled"): POST /api/fs/multipart/init|complete|abort, PUT .../chunk,
//               GET .../status?upload_id= or ?path=&size=
//   downloads   GET|HEAD /d/<abs path>, /p/<abs path> (signed; ?type=thumb for thumbnails)
//   WebDAV      GET, HEAD, OPTIONS, PUT, DELETE under /dav/ with Basic auth
// Folder metas (password, readme, header) guard list, get, search and put as the real handlers
// do; WebDAV ignores them, as the real server does.
// Everything is thread-safe: requests run on httplib's worker threads, tasks on workers of their
// own (five per kind at a time, the rest pending).
//
// Tasks: a copy between storages, a move between storages (OpenList; AList refuses it) and an
// offline download run in the background after the reply, which reports the task pending
// (state 0); the worker moves the bytes in pieces (progress = bytes done / total_bytes * 100,
// paced by setTaskRate) and ends in state 2 (succeeded), 4 (canceled, error "context canceled"
// when it was running) or 7 (failed, with the error). Canceling a pending task ends it at once,
// a running one goes through state 3 until its worker notices; a retry runs a failed or canceled
// task again from the start. stop() and restart() end running tasks as failed with "context
// canceled"; the tasks stay, pending ones run after the next start. An upload sent with
// "As-Task: true" is stored before the reply and reported as a succeeded upload task.
// Offline downloads: tool "SimpleHttp" only (another name: 500 "failed get offline download tool:
// tool <name> not found", AList "failed get tool: …"); each URL is a task named "download <url>
// to [<mount>](<actual path>)" that fetches only loopback URLs (127.0.0.1, ::1, localhost; else
// it fails with "only loopback URLs are fetched by the test server"), follows redirects, and
// stores the body under the URL's last path segment, decoded ("download" when it has none),
// replacing a file of that name; a non-2xx answer fails it with "failed to download: <status>
// <reason>". Needs permission bit 2 (value 4) and the write bit, else 403 "permission denied".
// Chunked uploads: init takes File-Path, X-File-Size (> 0, else 400 "invalid or missing
// X-File-Size header"), X-Chunk-Size (1 MiB up to the ceiling, else 400 "invalid chunk size"),
// Overwrite and Last-Modified as put does; a session of the same user, target, size and chunk
// size is taken up again (attempt + 1, "resumed" true). Replies carry the session:
// {upload_id, state "uploading", attempt, path (File-Path decoded, no base path), size,
// chunk_size, total_chunks, received (inclusive ranges of chunk indices held), received_bytes,
// frontier (chunks held from index 0 on without a gap), storage_progress 0, error "", resumed
// (attempt > 1)}. chunk takes X-Upload-Id and X-Chunk-Index and exactly that chunk's bytes
// (else 400 "chunk size mismatch", the chunk stays missing); 404 "upload session not found or
// expired", 400 "invalid chunk index", 409 "chunk <n> is already being uploaded", 429 "upload
// window is full, retry later" (index ≥ frontier + 8). complete answers {"success": true}, or
// 400 "missing chunks: <count>"; abort {"success": true}. Chunks are staged in a private temporary
// folder; sessions expire after 30 minutes idle.
//
// Not imitated: PROPFIND, MKCOL, MOVE and COPY over WebDAV (cpp-httplib rejects these methods
// with 400), /api/fs/form, the index and meta admin API, decompress tasks (the kind exists,
// nothing creates one), the transfer step of offline downloads, delete policies, the hide rules
// and write grants of metas, 2FA and multi-range requests (answered 200 with the whole file, as
// RFC 9110 allows).

namespace qovtest {

/// The server generation to imitate: AList ≤ v3.45, AList ≥ v3.46 (v3.63) or OpenList v4.2.
enum class Profile { Classic, AlistNew, OpenList };

struct StorageOptions
{
    /// List items of images and videos carry a thumb URL (/d/...?type=thumb), served as a JPEG.
    bool thumbnails = false;
    /// The storage acts like a cloud drive: WebDAV and /d/ GETs answer 302 to a second listener
    /// (another port, so another origin) that serves the bytes under a signed URL.
    bool redirectDav = false;
    /// When set, the link every file of the storage is given (raw_url, fs/link) whatever it
    /// is: a misconfigured or hostile storage handing out "file:///…" or another scheme.
    QString fixedLink = {};
    /// Listings of the storage come from a cache, as on a real server: a folder's first
    /// listing is kept and served again until a listing with "refresh": true, or a change made
    /// through the server (API or WebDAV); a file another program puts in the folder stays
    /// unseen till then.
    bool listingCache = false;
};

/// A folder's meta as the administrator sets it: a password, and the readme and header that
/// listings carry; each applies to the folder itself and, with its "sub" flag, to every folder
/// below.
struct MetaSpec
{
    QString path; ///< server-absolute folder, e.g. "/home/ann/私密"
    QString password = {};
    bool passwordSub = false; ///< p_sub
    QString readme = {};
    bool readmeSub = false; ///< r_sub
    QString header = {};
    bool headerSub = false; ///< header_sub
};

struct UserSpec
{
    QString name;
    QString password;
    QString basePath = QStringLiteral("/");
    bool admin = false;
    std::optional<int> permission; ///< bit mask; unset: the profile's default for the role
    bool disabled = false;
};

/// One request as the server received it.
struct RecordedRequest
{
    QString listener; ///< "main" or "redirect"
    QString method;
    QString path; ///< as sent, still percent-encoded
    QString decodedPath; ///< percent-decoded once, as routed
    QString query; ///< raw text after '?', "" when none
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; ///< the first 64 KiB
    qint64 bodySize = 0;
    int concurrent = 1; ///< requests being handled when it arrived, itself included
    int remotePort = 0; ///< the client's end of the connection: one per connection

    /// The first header of that name, case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

/// A misbehaviour for matching requests. Build one with a factory, narrow it with on(),
/// times() or probability(), then pass it to AlistTestServer::addFault. Faults are checked in
/// the order added; latency adds up, the first answering fault (status, JSON, HTML) wins, and
/// the body faults apply to whatever the endpoint sends.
struct Fault
{
    enum class Kind {
        Status, ///< answer httpStatus with an empty body
        JsonError, ///< answer HTTP 200 with {"code": jsonCode, "message": jsonMessage}
        HtmlError, ///< answer httpStatus with a reverse proxy's HTML error page
        Latency, ///< wait latencyMs before handling the request
        CutBody, ///< send afterBytes of the body, then close the connection
        Stall, ///< send afterBytes of the body, pause stallMs, then go on
        IgnoreRange, ///< answer a ranged file request 200 with the whole file
        WrongRangeSize, ///< answer a ranged file request 416 with "Content-Range: bytes
                        ///< */reportedSize"
        ShiftRange, ///< answer a ranged file request 206 from byte rangeStart instead
        RepeatPage, ///< answer every /api/fs/list page with the first one and "total"
                    ///< reportedSize, like a server that ignores "page"
        Redirect, ///< answer 302 with "Location: location"
        Chunked ///< send the body with "Transfer-Encoding: chunked" and no length
    };

    Kind kind = Kind::Status;
    QString method; ///< "" for any; compared case-insensitively
    QRegularExpression path; ///< searched in the decoded path; an empty pattern matches all
    QString listener; ///< "" for both, else "main" or "redirect"
    QString bodyText; ///< "" for any, else text the request body must contain
    QString rangeText; ///< "" for any, else text the request's Range header must start with
    int remaining = -1; ///< requests it still hits; -1 for no limit
    double chance = 1.0; ///< probability per matching request
    quint32 seed = 1; ///< seeds the draws of chance, so runs repeat

    int httpStatus = 500;
    int jsonCode = 500;
    QString jsonMessage;
    int latencyMs = 0;
    qint64 afterBytes = 0;
    int stallMs = 0;
    qint64 reportedSize = 0;
    qint64 rangeStart = 0;
    QString location;

    static Fault status(int httpStatus);
    static Fault jsonError(int code, const QString &message);
    static Fault htmlError(int httpStatus);
    static Fault latency(int ms);
    static Fault cutBody(qint64 afterBytes);
    static Fault stall(qint64 afterBytes, int ms);
    static Fault ignoreRange();
    static Fault wrongRangeSize(qint64 reportedSize);
    static Fault shiftRange(qint64 start);
    static Fault repeatPage(qint64 reportedTotal);
    static Fault redirect(const QString &location);
    static Fault chunked();

    Fault &on(const QString &method, const QString &pathPattern);
    Fault &onListener(const QString &listener);
    /// Only requests whose body contains `text` (a JSON request's path, say).
    Fault &withBody(const QString &text);
    /// Only requests whose Range header starts with `text` ("bytes=1048576-", say).
    Fault &withRange(const QString &text);
    Fault &times(int count);
    Fault &probability(double chance, quint32 seed);
};

class AlistTestServer
{
public:
    explicit AlistTestServer(Profile profile = Profile::Classic);
    ~AlistTestServer();
    AlistTestServer(const AlistTestServer &) = delete;
    AlistTestServer &operator=(const AlistTestServer &) = delete;

    Profile profile() const;

    /// Mounts localDir at mountPath (e.g. "/movies"); nested mount paths make virtual folders.
    void addStorage(const QString &mountPath, const QString &localDir, StorageOptions = {});
    /// Mounts every top-level folder of rootDir at "/<folder name>".
    void mountFolders(const QString &rootDir, StorageOptions = {});
    /// Adds or replaces a user. Requests without a token stay refused (the guest is disabled);
    /// a user named "guest" is the guest account, which the task routes refuse.
    void addUser(const UserSpec &user);
    /// Adds or replaces the meta of meta.path.
    void setMeta(const MetaSpec &meta);
    /// The site setting "search_index" ("none", the default, turns /api/fs/search off; any
    /// other value, e.g. "database", turns it on and builds the index from the storages as they
    /// are now).
    void setSearchIndex(const QString &kind);
    /// Reads the storages into the index again. Between rebuilds the index goes stale like a
    /// real one: deleted items are still found, new ones not.
    void rebuildSearchIndex();

    /// Listens on 127.0.0.1; port 0 picks a free one. The redirect listener gets a free port.
    bool start(quint16 port = 0);
    /// Closes both listeners and every open connection; stalled answers end at once.
    void stop();
    /// Like a process restart: connections drop, every token and lock-out is forgotten, the
    /// ports, users, storages and files stay.
    bool restart();

    quint16 port() const;
    QString url() const; ///< "http://127.0.0.1:<port>"
    QString redirectUrl() const; ///< origin of the redirect listener

    QString siteToken() const; ///< the admin API token, also the sign key
    QString sign(const QString &absPath) const; ///< "<base64url HMAC>:0" as in raw_url
    QString issueToken(const QString &userName); ///< a valid token without a login request
    /// Lifetime of the tokens issued from now on; 48 hours (the real default) unless set.
    /// An expired token is refused with "token is expired" until a restart forgets it.
    void setTokenLifetime(std::chrono::seconds lifetime);

    void addFault(const Fault &fault);
    void clearFaults();

    QList<RecordedRequest> requests() const;
    void clearRequests();
    /// Requests inside a handler right now (one whose client went away is still counted until
    /// the handler has seen the end of its body).
    int requestsInFlight() const;
    /// Requests one connection may carry before the server closes it after an answer (with
    /// "Connection: close"); from the next start(). 1000 unless set.
    void setKeepAliveRequests(int requests);
    /// Connections the main listener accepted since the server was made.
    int connectionsAccepted() const;
    /// Answers a stall fault holds right now, their bytes before the stall sent.
    int stalledAnswers() const;
    void setRequestLogLimit(int entries); ///< oldest entries go first; default 10000
    /// Speed caps on the bodies of files served and of requests taken in, in bytes per second
    /// (0: none): each body's (a storage whose links run at a fixed speed per connection) and all
    /// bodies' together.
    /// Taken at once.
    void setBodyRates(qint64 perConnection, qint64 total);

    /// Bytes per second each background task (copy, move, offline download) moves at most, so
    /// progress can be watched; 0 (the default) for no cap. Taken at once.
    void setTaskRate(qint64 bytesPerSecond);
    /// The next `times` runs of tasks whose name contains nameContains fail after about half
    /// their bytes, in state 7 with `error` as their error.
    void failTasks(const QString &nameContains, const QString &error, int times = 1);
    /// Chunked uploads (OpenList only): on or off, and the largest chunk size taken (the public
    /// setting multipart_chunk_size). On with 10 MiB unless set.
    void setMultipart(bool enabled, qint64 maxChunkSize = 10 * 1024 * 1024);
    /// Every chunked-upload session expires now, as after 30 idle minutes.
    void expireUploadSessions();

    /// Writes the demo tree (one folder per storage) unless rootDir holds the seed marker.
    static void seedDemo(const QString &rootDir);
    /// Mounts every top-level folder of rootDir with thumbnails on, and rootDir/.ann-cloud at
    /// "/home/ann/云盘" (a second storage in ann's home); adds the demo users admin / admin123
    /// (administrator, base "/") and ann / ann123 (base "/home/ann", asked for folder passwords,
    /// allowed offline downloads), the metas of "/home/ann" (readme and header) and
    /// "/home/ann/私密" (password "1234", for the folders below too), and builds a "database"
    /// search index.
    void addDemoUsersAndStorages(const QString &rootDir);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qovtest
