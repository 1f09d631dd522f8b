/*
 * Helpers the download code uses around each HTTP hop: they read the status, Content-Range and
 * redirect target from a QNetworkReply and build file requests. fileRequest turns off Qt's
 * redirects and marks the request direct. The caller therefore follows each hop itself with
 * isRedirect and nextHop, and sends Authorization only while the hop keeps the origin's scheme,
 * host and port. Refusals are thrown as exceptions.
 */
#include "net/download_wire.h"

#include "models/errors.h"
#include "net/direct_reply.h"
#include "net/http_wire.h"
#include "net/transfer_client.h"
#include "net/transfer_refusal.h"
#include "net/wire_limits.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace DownloadWire {

HttpResult answerOf(QNetworkReply *reply, const QByteArray &body)
{
    // A reply without a status attribute gives 0. A missing Retry-After header gives an empty
    // value.
    return HttpResult{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), body,
                      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                      reply->rawHeader("Retry-After")};
}

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && httpPort(a) == httpPort(b);
}

std::optional<qint64> unsatisfiedSize(QNetworkReply *reply)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+\\*/(\\d+)\\s*$"));
    const auto match = pattern.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

std::optional<ContentRange> contentRange(QNetworkReply *reply)
{
    // "bytes 100-199/1000" gives the three numbers in that order. A total written as "*", or no
    // header at all, gives none.
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+)\\s*$"));
    const auto match = pattern.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
    if (!match.hasMatch())
        return std::nullopt;
    return ContentRange{match.captured(1).toLongLong(), match.captured(2).toLongLong(), match.captured(3).toLongLong()};
}

void abortSoon(QNetworkReply *reply)
{
    // Queued, so the abort runs after the current signal handler returns rather than finishing the
    // reply inside it.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QUrl nextHop(const QUrl &url, QNetworkReply *raw, int hop)
{
    const int status = statusOf(raw);
    const QByteArray reason = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    // hop counts the redirects already followed. At the limit the answer is refused as a redirect
    // loop, keeping its status and reason.
    if (hop >= WireLimits::kMaxRedirects) {
        RefusalFacts facts = TransferRefusal::facts(false, status, reason, {});
        facts.redirectLoop = true;
        throw RefusedTransfer(TransferRefusal::judge(facts));
    }
    const QUrl target = url.resolved(QUrl(QString::fromUtf8(raw->rawHeader("Location"))));
    if (!target.isValid() || target.isEmpty())
        throw transferRefusal(false, HttpResult{status, {}, reason, {}});
    // Never to a file, a data address or another scheme a server could name.
    if (target.scheme() != u"http" && target.scheme() != u"https")
        throw AlistApiException(
            QCoreApplication::translate("DownloadWire", "服务器跳转到了不支持的地址：%1").arg(target.scheme()));
    return target;
}

QNetworkRequest fileRequest(const QUrl &url, const QUrl &origin, const QByteArray &auth, const QByteArray &range,
                            const QString &validator)
{
    QNetworkRequest request(url);
    // Manual, so a 3xx answer reaches the caller, which checks it with isRedirect and nextHop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Credentials go only to the origin's own server, never to another host a redirect names.
    if (sameOrigin(url, origin))
        request.setRawHeader("Authorization", auth);
    if (!range.isEmpty()) {
        request.setRawHeader("Range", range);
        // A file changed since the version was begun comes whole (200), not as a range.
        if (!validator.isEmpty())
            request.setRawHeader("If-Range", validator.toLatin1());
    }
    // Byte counts and ranges must be those of the file, not of a compressed stream.
    request.setRawHeader("Accept-Encoding", "identity");
    // Read on this thread off a kept connection: many small files go at the network's pace.
    request.setAttribute(TransferNetworkManager::kDirect, true);
    return request;
}

bool isRedirect(int status)
{
    // 300 and 304 are not among these, so they are never followed as redirects.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace DownloadWire
