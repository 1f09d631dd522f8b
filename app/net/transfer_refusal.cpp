/*
 * Turns a failed transfer's reply into a RefusalVerdict. retryAfter() reads the Retry-After
 * header, facts() gathers what the reply shows (status, reason, a JSON envelope's code and
 * message, or an HTML page's title), and judge() turns those facts into user text, a detail line,
 * whether to retry and how long to wait. transferRefusal calls them in that order. A JSON envelope
 * that came with a 2xx status or no status is taken as the server's own answer; otherwise
 * statusWords decides by the HTTP status.
 */
#include "net/transfer_refusal.h"

#include "utils/server_refusal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace TransferRefusal {

namespace {

// Only this head is searched for a title, so a large HTML error page is never converted to text
// whole.
constexpr qsizetype kLookedAt = 4096; // an error page's head is enough to name it
// The cap on verdict.wait: a Retry-After of 3600 seconds is cut to 600.
constexpr std::chrono::seconds kLongestWait{600};

/// The words for an HTTP status, and whether it may pass.
std::pair<QString, bool> statusWords(int status, bool upload)
{
    switch (status) {
    case 401:
        return {QCoreApplication::translate("TransferRefusal", "服务器拒绝了登录信息（HTTP 401），请重新登录"), false};
    case 403:
        return {QCoreApplication::translate("TransferRefusal", "服务器拒绝访问（HTTP 403）"), false};
    case 404:
        return {upload ? QCoreApplication::translate("TransferRefusal", "服务器上找不到目标文件夹（HTTP 404）")
                       : QCoreApplication::translate("TransferRefusal", "服务器上找不到这个文件（HTTP 404）"),
                false};
    case 405:
        return {QCoreApplication::translate("TransferRefusal", "服务器不允许这个操作（HTTP 405）"), false};
    case 408:
        return {QCoreApplication::translate("TransferRefusal", "服务器等待请求超时（HTTP 408）"), true};
    case 413:
        return {QCoreApplication::translate("TransferRefusal", "文件超过服务器或反向代理允许的大小（HTTP 413）"),
                false};
    case 429:
        return {QCoreApplication::translate("TransferRefusal", "请求过于频繁，服务器要求稍后再试（HTTP 429）"), true};
    case 500:
        return {QCoreApplication::translate("TransferRefusal", "服务器内部错误（HTTP 500）"), true};
    case 501:
    case 505:
        return {QCoreApplication::translate("TransferRefusal", "服务器不支持这个请求（HTTP %1）").arg(status), false};
    case 502:
        return {
            QCoreApplication::translate("TransferRefusal", "服务器网关错误（HTTP 502）：反向代理后面的服务没有响应"),
            true};
    case 503:
        return {QCoreApplication::translate("TransferRefusal", "服务器暂时不可用（HTTP 503）"), true};
    case 504:
        return {
            QCoreApplication::translate("TransferRefusal", "服务器网关超时（HTTP 504）：反向代理后面的服务响应太慢"),
            true};
    default:
        break;
    }
    // Statuses not listed fall into bands: 507 is a server error that may pass, 418 a refusal, 304
    // a redirect that cannot be followed, and anything below 300 an unrecognised answer.
    if (status >= 500)
        return {QCoreApplication::translate("TransferRefusal", "服务器出错（HTTP %1）").arg(status), true};
    if (status >= 400)
        return {QCoreApplication::translate("TransferRefusal", "服务器拒绝了请求（HTTP %1）").arg(status), false};
    if (status >= 300)
        return {QCoreApplication::translate("TransferRefusal", "服务器返回了无法跟随的跳转（HTTP %1）").arg(status),
                false};
    return {QCoreApplication::translate("TransferRefusal", "服务器的回答无法识别（HTTP %1）").arg(status), false};
}

QString detailOf(const RefusalFacts &facts)
{
    QStringList parts;
    // For status 403 with reason "Forbidden", a JSON code of 403 and message m, the detail reads
    // "HTTP 403 Forbidden · code 403 · m". trimmed() leaves just "HTTP 403" when the reason is
    // empty. Status 0 adds no HTTP part.
    if (facts.status > 0)
        parts << (QStringLiteral("HTTP %1 ").arg(facts.status) + QString::fromLatin1(facts.reason)).trimmed();
    if (facts.jsonAnswer)
        parts << QStringLiteral("code %1").arg(facts.apiCode);
    if (!facts.serverMessage.isEmpty())
        parts << facts.serverMessage;
    return parts.join(QStringLiteral(" · "));
}

} // namespace

RefusalVerdict judge(const RefusalFacts &facts)
{
    RefusalVerdict verdict;
    const auto failed = [&facts](const QString &why) {
        if (facts.upload)
            //: %1 says why the upload failed
            return QCoreApplication::translate("TransferRefusal", "上传失败：%1").arg(why);
        //: %1 says why the download failed
        return QCoreApplication::translate("TransferRefusal", "下载失败：%1").arg(why);
    };
    // The detail is filled first so that every return below carries it, including the
    // redirect-loop case, which extends it.
    verdict.detail = detailOf(facts);
    // facts() never sets redirectLoop or notJson. When either is set, it wins over any status or
    // JSON content.
    if (facts.redirectLoop) {
        verdict.text = failed(QCoreApplication::translate("TransferRefusal", "跳转次数过多（可能是跳转循环）"));
        verdict.detail = verdict.detail.isEmpty() ? QStringLiteral("too many redirects")
                                                  : verdict.detail + QStringLiteral(" · too many redirects");
        return verdict;
    }
    if (facts.notJson) {
        verdict.text = failed(QCoreApplication::translate(
            "TransferRefusal", "服务器的回答不是 AList 的格式（可能被反向代理或登录页改写）"));
        return verdict;
    }
    // A JSON envelope that came with a 4xx or 5xx status does not stop here; it is judged by its
    // HTTP status below.
    if (facts.jsonAnswer && (facts.status == 0 || (facts.status >= 200 && facts.status < 300))) {
        // The server's own refusal: the same request is refused the same way.
        verdict.text = failed(ServerRefusal::inWords(facts.serverMessage, QString()));
        return verdict;
    }
    const auto [words, mayPass] = statusWords(facts.status, facts.upload);
    verdict.text = failed(words);
    verdict.retry = mayPass;
    // A wait is set only for a status that may pass and only when the header gave one. A negative
    // value becomes 0, so 30 stays 30 s and 900 becomes 600 s.
    if (mayPass && facts.retryAfterSeconds)
        verdict.wait = std::min(std::chrono::seconds(std::max<qint64>(*facts.retryAfterSeconds, 0)), kLongestWait);
    return verdict;
}

RefusalFacts facts(bool upload, int status, const QByteArray &reason, const QByteArray &body,
                   std::optional<qint64> retryAfterSeconds)
{
    RefusalFacts facts;
    facts.upload = upload;
    facts.status = status;
    facts.reason = reason;
    facts.retryAfterSeconds = retryAfterSeconds;
    const QByteArray head = body.left(kLookedAt);
    // Bodies over 64 KiB are not parsed as JSON and go straight to the title search. Only an
    // object with a "code" key counts as an envelope, and its message is cut to 500 characters.
    const QJsonDocument document = QJsonDocument::fromJson(body.size() <= 64 * 1024 ? body : QByteArray());
    if (document.isObject() && document.object().contains(QStringLiteral("code"))) {
        facts.jsonAnswer = true;
        facts.apiCode = document.object().value(QStringLiteral("code")).toInt();
        facts.serverMessage = document.object().value(QStringLiteral("message")).toString().left(500);
        return facts;
    }
    // The static pattern is compiled once. The captured title has its whitespace collapsed and is
    // cut to 200 characters; with no match, serverMessage stays empty.
    static const QRegularExpression title(QStringLiteral("<title[^>]*>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = title.match(QString::fromUtf8(head));
    if (match.hasMatch())
        facts.serverMessage = match.captured(1).simplified().left(200);
    return facts;
}

std::optional<qint64> retryAfter(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // A plain number counts as seconds, and a negative number yields nullopt rather than a zero
    // wait.
    const qint64 seconds = text.toLongLong(&ok);
    if (ok)
        return seconds >= 0 ? std::optional<qint64>(seconds) : std::nullopt;
    // An HTTP date ("Wed, 21 Oct 2015 07:28:00 GMT"); Qt reads the zone only as an offset.
    QString date = QString::fromLatin1(text);
    // " GMT" is rewritten as " +0000" so the RFC 2822 parser reads the date as UTC. A date that is
    // already past gives 0, and text that fails to parse gives nullopt.
    if (date.endsWith(QLatin1String(" GMT")))
        date = date.chopped(4) + QStringLiteral(" +0000");
    const QDateTime when = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!when.isValid())
        return std::nullopt;
    return std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(when));
}

} // namespace TransferRefusal
