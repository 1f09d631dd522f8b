/*
 * Runs an AList-imitating server for tests on two cpp-httplib listeners, "main" and "redirect",
 * which share one ServerCore holding storages, users, faults, tasks and the request log. Every
 * route is wrapped by plain() or streamed(). The wrapper builds an Exchange and counts the request
 * as in flight, then runs begin() to log it and apply planned faults. It calls the endpoint
 * handler only when no fault answered, and applies body faults last. The public AlistTestServer
 * methods forward to the core or the listeners through the Private pointer. start() brings the
 * redirect listener up first, so the core knows its port before main takes requests; stop() raises
 * the stopping signal before ending tasks and closing listeners.
 */
#include "alist_test_server.h"

#include "file_response.h"
#include "handlers.h"
#include "listener.h"
#include "server_core.h"
#include "wire_format.h"

#include <QDir>

#include <chrono>
#include <thread>

namespace qovtest {

using detail::Exchange;

namespace {

using Handler = std::function<void(Exchange &)>;

// Pseudo headers httplib adds to every request; the client never sent them.
bool isPseudoHeader(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Counts a request as handled while it lives.
struct Handling
{
    // Increments in the constructor and decrements in the destructor, so the count drops on every
    // way out of the wrapper lambda, early returns included.
    explicit Handling(std::atomic<int> &counter)
        : count(counter)
    {
        ++count;
    }
    ~Handling() { --count; }
    // Held by reference; the counter is core.handling, which lives in Private and outlives every
    // guard made in a route lambda.
    std::atomic<int> &count;
};

// Turns the answering fault into the reply: JsonError and HtmlError send a body, Redirect adds
// Location, and every other kind, Status included, answers httpStatus with an empty body.
void answerFault(Exchange &ex, const Fault &fault)
{
    switch (fault.kind) {
    case Fault::Kind::JsonError:
        ex.replyError(fault.jsonCode, fault.jsonMessage);
        break;
    case Fault::Kind::HtmlError:
        ex.replyBody(fault.httpStatus, detail::proxyErrorPage(fault.httpStatus), "text/html");
        break;
    case Fault::Kind::Redirect:
        // Set before replyEmpty so the header goes out with the 302 status.
        ex.setHeader("Location", fault.location.toUtf8());
        ex.replyEmpty(fault.httpStatus);
        break;
    default:
        ex.replyEmpty(fault.httpStatus);
        break;
    }
}

} // namespace

struct AlistTestServer::Private
{
    explicit Private(Profile profile)
        : core(profile)
    { }

    detail::ServerCore core;
    detail::Listener main;
    detail::Listener redirect;
    // Both ports start at 0, so the first start() asks for free ones. They are kept after stop(),
    // so restart() asks for the same ports again.
    quint16 mainPort = 0;
    quint16 redirectPort = 0;

    // Logs the request, draws its faults and answers the answering ones; false when answered.
    bool begin(Exchange &ex)
    {
        const httplib::Request &req = ex.req;
        RecordedRequest record;
        record.listener = ex.listener;
        record.method = QString::fromStdString(req.method);
        // The target is split at the first '?': "/d/a%20b?sign=x" gives path "/d/a%20b" and query
        // "sign=x"; without a '?' the query stays an empty QString.
        const size_t mark = req.target.find('?');
        record.path = QString::fromStdString(req.target.substr(0, mark));
        record.query = mark == std::string::npos ? QString() : QString::fromStdString(req.target.substr(mark + 1));
        record.decodedPath = QString::fromStdString(req.path);
        for (const auto &[name, value] : req.headers) {
            if (!isPseudoHeader(name))
                record.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        }
        record.body = QByteArray::fromStdString(req.body);
        record.bodySize = qint64(req.body.size());
        // Read after the wrapper's Handling guard has counted this request, so the value includes
        // the request itself.
        record.concurrent = ex.core.handling.load();
        record.remotePort = req.remote_port;
        ex.logTicket = core.log.add(std::move(record));

        // Qt always asks for compression, and httplib would compress text bodies and hold
        // streamed ones back until the end; the real server sends them plain. Ranges are
        // served the way Go does it (serveContent), not by httplib.
        auto &mutableRequest = const_cast<httplib::Request &>(req);
        mutableRequest.headers.erase("Accept-Encoding");
        mutableRequest.ranges.clear();

        // The plan is drawn from listener, method, path, body and Range header; it carries the
        // summed latency and at most one answering fault.
        ex.faults = core.faults.plan(ex.listener, ex.method(), ex.path(), QByteArray::fromStdString(req.body),
                                     QByteArray::fromStdString(req.get_header_value("Range")));
        if (ex.faults.latencyMs > 0)
            core.stopping.sleep(ex.faults.latencyMs);
        // A fault answered, so the endpoint handler is skipped; the wrapper still drains the body
        // (streamed) and applies body faults.
        if (ex.faults.answer) {
            answerFault(ex, *ex.faults.answer);
            return false;
        }
        return true;
    }

    // The returned lambda captures this plus copies of listener and handler, so Private must
    // outlive the httplib server it is registered on.
    httplib::Server::Handler plain(const QString &listener, Handler handler)
    {
        return [this, listener, handler](const httplib::Request &req, httplib::Response &res) {
            Exchange ex(core, req, res, listener);
            // Constructed after the Exchange and destroyed before it, so the request stays counted
            // through the handler and applyBodyFaults.
            const Handling counted(core.handling);
            if (begin(ex))
                handler(ex);
            detail::applyBodyFaults(ex);
        };
    }

    // Used for routes whose request body is read through httplib's ContentReader (PUT uploads);
    // the reader pointer stored on the exchange is valid only during this call.
    httplib::Server::HandlerWithContentReader streamed(const QString &listener, Handler handler)
    {
        return [this, listener, handler](const httplib::Request &req, httplib::Response &res,
                                         const httplib::ContentReader &reader) {
            Exchange ex(core, req, res, listener);
            const Handling counted(core.handling);
            ex.reader = &reader;
            if (begin(ex))
                handler(ex);
            // Reads whatever body the handler or a fault left unread, so a request stays counted
            // until its body has been read to the end.
            ex.drainBody();
            detail::applyBodyFaults(ex);
        };
    }

    // gin's Any: every method reaches the handler.
    void any(httplib::Server &server, const std::string &pattern, const Handler &handler)
    {
        const QString listener = QStringLiteral("main");
        server.Get(pattern, plain(listener, handler));
        server.Post(pattern, plain(listener, handler));
        server.Put(pattern, plain(listener, handler));
        server.Delete(pattern, plain(listener, handler));
        server.Options(pattern, plain(listener, handler));
        server.Patch(pattern, plain(listener, handler));
    }

    // httplib tries the routes of a method in the order they were added, so the specific routes
    // come first and the ".*" catch-alls last.
    void routeMain(httplib::Server &server)
    {
        using namespace detail;
        const QString main = QStringLiteral("main");
        server.Post("/api/auth/login", plain(main, [](Exchange &ex) { handleLogin(ex, false); }));
        server.Post("/api/auth/login/hash", plain(main, [](Exchange &ex) { handleLogin(ex, true); }));
        server.Get("/api/auth/logout", plain(main, handleLogout));
        server.Get("/api/me", plain(main, handleMe));
        any(server, "/api/public/settings", handlePublicSettings);
        server.Get("/api/admin/storage/list", plain(main, handleStorageList));
        any(server, "/api/fs/list", handleFsList);
        any(server, "/api/fs/get", handleFsGet);
        any(server, "/api/fs/search", handleFsSearch);
        server.Post("/api/fs/link", plain(main, handleFsLink));
        server.Post("/api/fs/mkdir", plain(main, handleFsMkdir));
        server.Post("/api/fs/rename", plain(main, handleFsRename));
        server.Post("/api/fs/move", plain(main, handleFsMove));
        server.Post("/api/fs/copy", plain(main, handleFsCopy));
        server.Post("/api/fs/remove", plain(main, handleFsRemove));
        server.Put("/api/fs/put", streamed(main, handleFsPut));
        server.Post("/api/fs/add_offline_download", plain(main, handleAddOfflineDownload));
        any(server, "/api/public/offline_download_tools", handleOfflineDownloadTools);
        // Two capture groups take the kind and the action, e.g. "/api/task/copy/undone".
        const std::string task = R"(/api/task/([^/]+)/([^/]+))";
        server.Get(task, plain(main, handleTask));
        server.Post(task, plain(main, handleTask));
        // The multipart routes exist only under the OpenList profile; for the other profiles these
        // paths fall through to noRoute.
        if (core.isOpenList()) {
            server.Post("/api/fs/multipart/init", plain(main, handleMultipartInit));
            server.Put("/api/fs/multipart/chunk", streamed(main, handleMultipartChunk));
            server.Post("/api/fs/multipart/complete", plain(main, handleMultipartComplete));
            server.Get("/api/fs/multipart/status", plain(main, handleMultipartStatus));
            server.Post("/api/fs/multipart/abort", plain(main, handleMultipartAbort));
        }
        server.Get("/ping", plain(main, [](Exchange &ex) { ex.replyBody(200, "pong", "text/plain; charset=utf-8"); }));
        server.Get("/d/.*", plain(main, [](Exchange &ex) { handleDownload(ex, false); }));
        server.Get("/p/.*", plain(main, [](Exchange &ex) { handleDownload(ex, true); }));
        // Matches "/dav" alone and everything below "/dav/"; PUT is the one DAV route wired
        // through streamed() so uploads are read piece by piece.
        const std::string dav = "/dav(/.*)?";
        server.Get(dav, plain(main, handleDav));
        server.Options(dav, plain(main, handleDav));
        server.Delete(dav, plain(main, handleDav));
        server.Put(dav, streamed(main, handleDav));

        const Handler noRoute = [](Exchange &ex) {
            ex.replyNoRoute();
        };
        server.Get(".*", plain(main, noRoute));
        server.Post(".*", plain(main, noRoute));
        server.Put(".*", streamed(main, noRoute));
        server.Delete(".*", plain(main, noRoute));
        server.Options(".*", plain(main, noRoute));
        server.Patch(".*", plain(main, noRoute));
        // Runs after every handler of the main listener; the redirect listener has no such step.
        server.set_post_routing_handler(stripBareHead);
    }

    // The redirect listener serves only GET /d/ and answers everything else with a plain 404.
    void routeRedirect(httplib::Server &server)
    {
        const QString name = QStringLiteral("redirect");
        server.Get("/d/.*", plain(name, detail::handleRedirected));
        const Handler notFound = [](Exchange &ex) {
            ex.replyBody(404, "Not Found", "text/plain");
        };
        server.Get(".*", plain(name, notFound));
        server.Post(".*", plain(name, notFound));
        server.Put(".*", streamed(name, notFound));
        server.Delete(".*", plain(name, notFound));
        server.Options(".*", plain(name, notFound));
    }

    // A handler marks an answer with kBareHeadMarker; this removes the marker and Accept-Ranges
    // before the answer leaves, so the marker never reaches the client.
    static void stripBareHead(const httplib::Request &, httplib::Response &res)
    {
        if (res.has_header(detail::kBareHeadMarker)) {
            res.headers.erase(detail::kBareHeadMarker);
            res.headers.erase("Accept-Ranges");
        }
    }

    bool start(quint16 port)
    {
        // Reset first so a signal raised by an earlier stop() does not cut short the waits of the
        // new run.
        core.stopping.reset();
        if (!redirect.start(redirectPort, [this](httplib::Server &s) { routeRedirect(s); }))
            return false;
        redirectPort = redirect.port();
        core.redirectPort = redirectPort;
        // If main cannot listen, the redirect listener is stopped again, so a failed start leaves
        // neither listening.
        if (!main.start(port, [this](httplib::Server &s) { routeMain(s); })) {
            redirect.stop();
            return false;
        }
        mainPort = main.port();
        core.mainPort = mainPort;
        // Tasks start only after both listeners are up and both ports are in the core.
        core.tasks.start();
        return true;
    }

    void stop()
    {
        core.stopping.raise(); // wakes stalled and delayed answers first
        core.tasks.stop(); // a download from our own listener ends with it
        main.stop();
        redirect.stop();
    }
};

AlistTestServer::AlistTestServer(Profile profile)
    : d(std::make_unique<Private>(profile))
{ }

AlistTestServer::~AlistTestServer()
{
    // Stops both listeners before Private is destroyed, since their route lambdas point at it.
    stop();
}

Profile AlistTestServer::profile() const
{
    return d->core.profile;
}

void AlistTestServer::addStorage(const QString &mountPath, const QString &localDir, StorageOptions options)
{
    d->core.storages.add(mountPath, localDir, options);
}

void AlistTestServer::mountFolders(const QString &rootDir, StorageOptions options)
{
    const QDir root(rootDir);
    // Only top-level folders, sorted by name, are mounted; a rootDir holding "movies" and "music"
    // yields "/movies" and "/music", and plain files are ignored.
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        addStorage(QLatin1Char('/') + name, root.filePath(name), options);
}

void AlistTestServer::addUser(const UserSpec &user)
{
    d->core.users.add(user);
}

void AlistTestServer::setMeta(const MetaSpec &meta)
{
    d->core.metas.set(meta);
}

void AlistTestServer::setSearchIndex(const QString &kind)
{
    d->core.search.setKind(kind, d->core.storages);
}

void AlistTestServer::rebuildSearchIndex()
{
    d->core.search.rebuild(d->core.storages);
}

bool AlistTestServer::start(quint16 port)
{
    return d->start(port);
}

void AlistTestServer::stop()
{
    d->stop();
}

bool AlistTestServer::restart()
{
    d->stop();
    // Sessions are cleared between stop and start, so tokens from before the restart are refused.
    d->core.users.forgetSessions();
    // The port may be held for a moment by another program's outgoing connection, which the
    // system gives any free port: tried again for a few seconds, as a restarting server would.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (d->start(d->mainPort))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

quint16 AlistTestServer::port() const
{
    return d->mainPort;
}

QString AlistTestServer::url() const
{
    // Built from mainPort, so it reads port 0 before the first successful start().
    return QStringLiteral("http://127.0.0.1:%1").arg(d->mainPort);
}

QString AlistTestServer::redirectUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->redirectPort);
}

QString AlistTestServer::siteToken() const
{
    return d->core.siteToken;
}

QString AlistTestServer::sign(const QString &absPath) const
{
    return d->core.sign(absPath);
}

QString AlistTestServer::issueToken(const QString &userName)
{
    const auto user = d->core.users.find(userName);
    // An unknown user name yields an empty string rather than a token.
    return user ? d->core.users.issueToken(*user) : QString();
}

void AlistTestServer::setTokenLifetime(std::chrono::seconds lifetime)
{
    // The core takes the lifetime as a count of whole seconds.
    d->core.users.setTokenLifetime(lifetime.count());
}

void AlistTestServer::addFault(const Fault &fault)
{
    d->core.faults.add(fault);
}

void AlistTestServer::clearFaults()
{
    d->core.faults.clear();
}

QList<RecordedRequest> AlistTestServer::requests() const
{
    return d->core.log.all();
}

void AlistTestServer::setKeepAliveRequests(int requests)
{
    d->main.setKeepAliveRequests(requests);
}

void AlistTestServer::setTaskRate(qint64 bytesPerSecond)
{
    d->core.tasks.setRate(bytesPerSecond);
}

void AlistTestServer::failTasks(const QString &nameContains, const QString &error, int times)
{
    d->core.tasks.failNext(nameContains, error, times);
}

void AlistTestServer::setMultipart(bool enabled, qint64 maxChunkSize)
{
    d->core.uploads.configure(enabled, maxChunkSize);
}

void AlistTestServer::expireUploadSessions()
{
    d->core.uploads.expireAll();
}

void AlistTestServer::setBodyRates(qint64 perConnection, qint64 total)
{
    // Two separate caps: one for each body, one for all bodies together; 0 switches a cap off.
    d->core.pace.setPerAnswer(perConnection);
    d->core.pace.setTotal(total);
}

int AlistTestServer::connectionsAccepted() const
{
    // Counts only the main listener's connections; the redirect listener's are not included.
    return d->main.accepted();
}

int AlistTestServer::requestsInFlight() const
{
    return d->core.handling.load();
}

int AlistTestServer::stalledAnswers() const
{
    return d->core.stalling.load();
}

void AlistTestServer::clearRequests()
{
    d->core.log.clear();
}

void AlistTestServer::setRequestLogLimit(int entries)
{
    d->core.log.setLimit(entries);
}

} // namespace qovtest
