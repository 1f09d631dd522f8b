/*
 * Holds the shared server state and the per-request wrapper the handlers work on. ServerCore is
 * built once per profile with a random site token and caches the signs it makes from that token.
 * StopSignal lets timed waits end early once raised. Exchange wraps one httplib request and
 * response: its constructor parses the query string, its accessors read headers, query and client
 * details, and readBody streams a PUT body through the request log and the body pace. Its reply
 * methods write either the JSON API envelope or raw bodies, redirects and error pages.
 */
#include "server_core.h"

#include "wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

namespace qovtest::detail {

namespace {

QString makeSiteToken(Profile profile)
{
    // The shape of a fresh install's token setting: "<brand>-<uuid><64 random characters>".
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString random;
    for (int i = 0; i < 64; ++i)
        random += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    const QString brand = profile == Profile::OpenList ? QStringLiteral("openlist") : QStringLiteral("alist");
    // The result is "alist-" or "openlist-", then a UUID without braces, then the 64 random
    // characters.
    return brand + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces) + random;
}

// QJsonDocument holds only objects and arrays, so a scalar is wrapped in a one-element array and
// the brackets are cut off. For example, the string a"b becomes ["a\"b"] and then "a\"b", quotes
// and escapes kept.
QByteArray jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

bool StopSignal::sleep(int ms)
{
    std::unique_lock lock(m_mutex);
    // The predicate makes a sleep that starts after raise() return false at once. A true result
    // means the full time passed without a raise.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_raised.load(); });
}

void StopSignal::raise()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the mutex so that a sleeper between its predicate check and its
        // wait cannot miss the notify that follows.
        m_raised = true;
    }
    m_wake.notify_all();
}

void StopSignal::reset()
{
    std::lock_guard lock(m_mutex);
    // Only clears the flag, waking nobody; sleeps started afterwards run their full time again.
    m_raised = false;
}

ServerCore::ServerCore(Profile p)
    : profile(p)
    , siteToken(makeSiteToken(p))
    , users(p)
{ }

QString ServerCore::sign(const QString &absPath) const
{
    const std::lock_guard lock(m_signMutex);
    if (const auto known = m_signs.constFind(absPath); known != m_signs.cend())
        return *known;
    // The whole cache is emptied once it holds 100000 paths, which bounds its memory; signs are
    // then simply computed again.
    if (m_signs.size() >= 100000)
        m_signs.clear();
    return *m_signs.insert(absPath, wire::sign(siteToken, absPath));
}

QString ServerCore::redirectLink(const QString &absPath) const
{
    return QStringLiteral("http://127.0.0.1:%1/d%2?sign=%3")
        .arg(redirectPort.load())
        .arg(wire::encodePath(absPath), sign(absPath));
}

Exchange::Exchange(ServerCore &c, const httplib::Request &rq, httplib::Response &rs, QString name)
    : core(c)
    , req(rq)
    , res(rs)
    , listener(std::move(name))
{
    // Everything after the first '?' of the raw target is parsed. A target without '?' leaves the
    // query empty.
    const qsizetype mark = qsizetype(req.target.find('?'));
    if (mark >= 0)
        m_query = wire::parseQuery(QByteArray::fromStdString(req.target.substr(size_t(mark) + 1)));
}

QString Exchange::path() const
{
    return QString::fromStdString(req.path);
}

QByteArray Exchange::header(const char *name) const
{
    return QByteArray::fromStdString(req.get_header_value(name));
}

bool Exchange::hasHeader(const char *name) const
{
    return req.has_header(name);
}

QString Exchange::query(const QString &key) const
{
    // The first pair with the key wins. A missing key gives an empty string, the same as an empty
    // value, which is why hasQuery exists.
    for (const auto &[k, v] : m_query) {
        if (k == key)
            return v;
    }
    return {};
}

bool Exchange::hasQuery(const QString &key) const
{
    for (const auto &pair : m_query) {
        if (pair.first == key)
            return true;
    }
    return false;
}

QString Exchange::apiUrl() const
{
    const QByteArray forwardedProto = header("X-Forwarded-Proto");
    const QByteArray forwardedHost = header("X-Forwarded-Host");
    const QString scheme = forwardedProto == "https" ? QStringLiteral("https") : QStringLiteral("http");
    QString host = QString::fromUtf8(forwardedHost.isEmpty() ? header("Host") : forwardedHost);
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1:%1").arg(core.mainPort.load());
    return scheme + QStringLiteral("://") + host;
}

QString Exchange::clientIp() const
{
    const QByteArray forwarded = header("X-Forwarded-For");
    if (!forwarded.isEmpty())
        return QString::fromUtf8(forwarded.split(',').first().trimmed());
    const QByteArray realIp = header("X-Real-IP").trimmed();
    if (!realIp.isEmpty())
        return QString::fromUtf8(realIp);
    return QString::fromStdString(req.remote_addr);
}

bool Exchange::readBody(const std::function<bool(const char *, size_t)> &sink)
{
    // With no reader (a route that is not streamed), or when the body was already taken, this
    // returns true without reading. The flag makes a second call, such as the drain after the
    // handler, do nothing.
    if (!reader || m_bodyConsumed)
        return true;
    m_bodyConsumed = true;
    BodyPace::Answer paced;
    // Each chunk goes into the log before pacing and before the sink, so the log holds bytes that
    // the sink later refuses. Returning false stops httplib from reading further, and paced
    // carries the pacing state from chunk to chunk.
    return (*reader)([&](const char *data, size_t size) {
        core.log.appendBody(logTicket, data, size);
        // A server that takes bodies in no faster than its caps: the sender waits on the connection.
        return core.pace.wait(paced, qint64(size), core.stopping) && sink(data, size);
    });
}

void Exchange::drainBody()
{
    readBody([](const char *, size_t) { return true; });
}

void Exchange::setHeader(const char *name, const QByteArray &value)
{
    // The response headers allow several values per name, so the old value is erased first;
    // emplace alone would add a second header.
    res.headers.erase(name);
    res.headers.emplace(name, value.toStdString());
}

void Exchange::removeHeader(const char *name)
{
    res.headers.erase(name);
}

void Exchange::replyData(const QJsonValue &data)
{
    replyDataText(jsonText(data));
}

void Exchange::replyDataText(const QByteArray &data)
{
    res.status = 200;
    // data is inserted as it stands and must already be JSON text; the default null gives
    // "data":null.
    res.set_content(R"({"code":200,"message":"success","data":)" + data.toStdString() + '}',
                    "application/json; charset=utf-8");
}

void Exchange::replyError(int code, const QString &message)
{
    res.status = 200;
    // The message passes through jsonText, so quotes and control characters in it are escaped.
    res.set_content(
        QByteArray(R"({"code":)" + QByteArray::number(code) + R"(,"message":)" + jsonText(message) + R"(,"data":null})")
            .toStdString(),
        "application/json; charset=utf-8");
}

void Exchange::replyBody(int status, const QByteArray &body, const char *contentType)
{
    res.status = status;
    res.set_content(body.toStdString(), contentType);
}

void Exchange::replyEmpty(int status)
{
    res.status = status;
    res.body.clear();
}

void Exchange::replyNoRoute()
{
    // Methods other than GET and POST, HEAD included, get an empty 405.
    if (req.method != "GET" && req.method != "POST") {
        replyEmpty(405);
        return;
    }
    const QByteArray brand = core.isOpenList() ? "OpenList" : "AList";
    replyBody(200,
              "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
              "<title>"
                  + brand
                  + "</title>\n<script type=\"module\" src=\"/assets/index.js\"></script>\n"
                    "</head>\n<body>\n<noscript>You need to enable JavaScript to run this "
                    "app.</noscript>\n"
                    "<div id=\"root\"></div>\n</body>\n</html>\n",
              "text/html");
}

void Exchange::replyRedirect(const QString &url)
{
    setHeader("Location", url.toUtf8());
    setHeader("Cache-Control", "max-age=0, no-cache, no-store, must-revalidate");
    setHeader("Referrer-Policy", "no-referrer");
    // The URL goes raw into Location but HTML-escaped into the link in the body.
    replyBody(302, "<a href=\"" + url.toHtmlEscaped().toUtf8() + "\">Found</a>.\n\n", "text/html; charset=utf-8");
}

const char *statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Requested Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Any status not listed, such as 418, gets the text "Error".
        return "Error";
    }
}

QByteArray proxyErrorPage(int status)
{
    // For example, 502 gives the title "502 Bad Gateway", used both in the title and in the
    // heading.
    const QByteArray title = QByteArray::number(status) + ' ' + statusText(status);
    return "<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<center><h1>" + title
         + "</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
}

QByteArray openListErrorPage(int status, const QString &message)
{
    // The message is HTML-escaped, so markup in it shows as text.
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Error " + QByteArray::number(status)
         + "</title>\n</head>\n<body>\n<h1>" + QByteArray::number(status) + ' ' + statusText(status) + "</h1>\n<p>"
         + message.toHtmlEscaped().toUtf8() + "</p>\n</body>\n</html>\n";
}

} // namespace qovtest::detail
