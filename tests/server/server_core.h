#pragma once

#include "alist_test_server.h"
#include "body_pace.h"
#include "faults.h"
#include "metas.h"
#include "request_log.h"
#include "search_index.h"
#include "storages.h"
#include "task_store.h"
#include "thumbnails.h"
#include "upload_sessions.h"
#include "users.h"
#include "virtual_fs.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// What the endpoint handlers share, and the request/response wrapper they work on.
namespace qovtest::detail {

/// Sleeps that end early when the server stops, so stalled answers never hold up stop().
class StopSignal
{
public:
    /// False when the server began stopping during the wait.
    bool sleep(int ms);
    void raise();
    void reset();
    bool raised() const { return m_raised; }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_raised = false;
};

class ServerCore
{
public:
    explicit ServerCore(Profile profile);

    const Profile profile;
    const QString siteToken;
    UserStore users;
    StorageMap storages;
    MetaStore metas;
    SearchIndex search;
    ListingCache listings;
    FaultList faults;
    RequestLog log;
    std::atomic<int> handling{0}; ///< requests inside a handler right now
    std::atomic<int> stalling{0}; ///< answers held by a stall fault right now, past their first bytes
    Thumbnailer thumbnails;
    StopSignal stopping;
    BodyPace pace;
    std::atomic<quint16> mainPort = 0;
    std::atomic<quint16> redirectPort = 0;
    UploadSessions uploads;
    // Last: its workers use the members above, so it goes (and joins them) first.
    TaskStore tasks;

    bool isOpenList() const { return profile == Profile::OpenList; }
    bool isAlistNew() const { return profile == Profile::AlistNew; }
    QString sign(const QString &absPath) const;
    /// The URL the redirect listener serves absPath under.
    QString redirectLink(const QString &absPath) const;

private:
    // A path's sign never changes (the site token is fixed); a listing asks for every file's.
    mutable std::mutex m_signMutex;
    mutable QHash<QString, QString> m_signs;
};

/// One request on its way through a handler.
class Exchange
{
public:
    Exchange(ServerCore &core, const httplib::Request &req, httplib::Response &res, QString listener);

    ServerCore &core;
    const httplib::Request &req;
    httplib::Response &res;
    const QString listener;
    FaultPlan faults;
    qint64 logTicket = -1;
    const httplib::ContentReader *reader = nullptr; ///< set for streamed (PUT) routes

    QString method() const { return QString::fromStdString(req.method); }
    bool isHead() const { return req.method == "HEAD"; }
    QString path() const; ///< decoded once
    QByteArray header(const char *name) const;
    bool hasHeader(const char *name) const;
    QString query(const QString &key) const;
    bool hasQuery(const QString &key) const;
    /// Scheme and host the client reached us by (Host, X-Forwarded-Host/-Proto).
    QString apiUrl() const;
    /// gin's ClientIP: X-Forwarded-For (leftmost), X-Real-IP, then the peer address.
    QString clientIp() const;

    /// Streams the body of a PUT route into sink (and the request log); false when the client
    /// went away or sink refused. A body nobody reads is drained after the handler.
    bool readBody(const std::function<bool(const char *, size_t)> &sink);
    void drainBody();
    bool bodyConsumed() const { return m_bodyConsumed; }

    void setHeader(const char *name, const QByteArray &value);
    void removeHeader(const char *name);

    // Replies of the JSON API: always HTTP 200, the outcome is in "code".
    void replyData(const QJsonValue &data = QJsonValue::Null);
    /// The same with `data` already written as JSON text.
    void replyDataText(const QByteArray &data);
    void replyError(int code, const QString &message);
    void replyBody(int status, const QByteArray &body, const char *contentType);
    void replyEmpty(int status);
    /// gin's NoRoute: the web app's index page for GET/POST, an empty 405 otherwise.
    void replyNoRoute();
    /// 302 the way the server hands a request on to a storage's own link.
    void replyRedirect(const QString &url);

    const QList<QPair<QString, QString>> &queryPairs() const { return m_query; }

private:
    QList<QPair<QString, QString>> m_query;
    bool m_bodyConsumed = false;
};

/// Marks a HEAD reply whose headers must stay bare: httplib adds Accept-Ranges to every HEAD,
/// the post-routing hook takes it (and this marker) away again.
inline constexpr char kBareHeadMarker[] = "X-Bare-Head";

/// The HTML page a reverse proxy in front of the server answers errors with.
QByteArray proxyErrorPage(int status);
/// OpenList's error page for /d/ and /p/.
QByteArray openListErrorPage(int status, const QString &message);
const char *statusText(int status);

} // namespace qovtest::detail
