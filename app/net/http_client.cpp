#include "net/http_client.h"

#include "models/errors.h"
#include "net/certificate_pin.h"
#include "net/transport_words.h"
#include "net/direct_reply.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <utility>

HttpClient::HttpClient(std::chrono::milliseconds connectTimeout, QObject *parent)
    : QObject(parent)
    // Deleted later: a coroutine may be resuming inside one of the manager's replies right now.
    , m_manager(new TransferNetworkManager, DeleteLater())
    , m_connectTimeout(connectTimeout)
{ }

HttpClient::HttpClient(std::shared_ptr<QNetworkAccessManager> shared, std::chrono::milliseconds connectTimeout,
                       QObject *parent)
    : QObject(parent)
    , m_manager(std::move(shared))
    , m_connectTimeout(connectTimeout)
    , m_shared(true)
{ }

HttpClient::~HttpClient()
{
    // Replies destroyed with their manager would never finish: end them properly first.
    close(true);
}

void HttpClient::close(bool force)
{
    // An aborted reply resumes its coroutine at once, and that may end this client's owner.
    const QPointer<HttpClient> alive(this);
    // Closed first: a coroutine resumed by an abort below must not start a request on it.
    const bool wasOpen = !m_closed;
    m_closed = true;
    if (force && m_manager) {
        // Aborting emits finished() synchronously and resumed coroutines may delete replies.
        // An aborted reply closes its own connection; the others' stay open for reuse.
        QList<QPointer<QNetworkReply>> inFlight = std::exchange(m_started, {});
        const QList<QPointer<FilePut>> puts = std::exchange(m_puts, {});
        if (!m_shared) {
            for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>())
                inFlight.append(reply);
        }
        for (const QPointer<QNetworkReply> &reply : inFlight) {
            if (reply && reply->isRunning())
                reply->abort();
        }
        for (const QPointer<FilePut> &put : puts) {
            if (put)
                put->abort();
        }
        if (!alive)
            return;
        if (!m_shared)
            m_manager->clearConnectionCache();
    }
    if (wasOpen)
        emit closed();
}

ReplyPtr HttpClient::start(const QByteArray &verb, const QNetworkRequest &plain, const QByteArray &body)
{
    if (m_closed || !m_manager)
        throw TransportError(tr("连接已关闭"));
    const QNetworkRequest request = pinned(plain);
    // The standard operations: a custom verb makes Qt hold the whole reply body in memory.
    if (verb == "GET") {
        auto *transfers = qobject_cast<TransferNetworkManager *>(m_manager.get());
        if (transfers && request.attribute(TransferNetworkManager::kDirect).toBool())
            return track(transfers->getDirect(request));
        return track(m_manager->get(request));
    }
    if (verb == "POST")
        return track(m_manager->post(request, body));
    if (verb == "PUT")
        return track(m_manager->put(request, body));
    return track(m_manager->sendCustomRequest(request, verb, body));
}

ReplyPtr HttpClient::start(const QByteArray &verb, const QNetworkRequest &plain, QIODevice *body)
{
    if (m_closed || !m_manager)
        throw TransportError(tr("连接已关闭"));
    const QNetworkRequest request = pinned(plain);
    if (verb == "PUT")
        return track(m_manager->put(request, body));
    if (verb == "POST")
        return track(m_manager->post(request, body));
    return track(m_manager->sendCustomRequest(request, verb, body));
}

QNetworkRequest HttpClient::pinned(const QNetworkRequest &request) const
{
    if (m_certificatePin.isEmpty())
        return request;
    QNetworkRequest carrying(request);
    carrying.setAttribute(CertificatePin::kAttribute, m_certificatePin);
    return carrying;
}

FilePutPtr HttpClient::startFilePut(const QUrl &url, FilePut::Headers headers, QIODevice *body, qint64 size,
                                    ReplyLimits limits)
{
    if (m_closed)
        throw TransportError(tr("连接已关闭"));
    m_puts.removeIf([](const QPointer<FilePut> &put) { return !put || put->isFinished(); });
    auto *transfers = qobject_cast<TransferNetworkManager *>(m_manager.get());
    FilePutPtr put(new FilePut(url, std::move(headers), body, size, limits, transfers ? transfers->pool() : nullptr));
    put->setCertificatePin(m_certificatePin);
    m_puts.append(put.get());
    put->start();
    return put;
}

ReplyPtr HttpClient::track(QNetworkReply *reply)
{
    // Ended and deleted replies drop out here, so a long-lived client keeps a short list.
    m_started.removeIf([](const QPointer<QNetworkReply> &started) { return !started || started->isFinished(); });
    m_started.append(reply);
    // Qt's own replies hear certificate errors; the direct ones guard their socket themselves.
    if (!reply->request().attribute(TransferNetworkManager::kDirect).toBool())
        CertificatePin::guard(reply, m_certificatePin);
    return ReplyPtr(reply);
}

QCoro::Task<HttpResult> HttpClient::fetch(QByteArray verb, QNetworkRequest request, QByteArray body)
{
    const ReplyLimits none;
    co_return co_await fetch(verb, request, body, none);
}

QCoro::Task<HttpResult> HttpClient::fetch(QByteArray verb, QNetworkRequest request, QByteArray body, ReplyLimits limits)
{
    ReplyPtr reply = start(verb, request, body);
    auto *watch = new ReplyWatch(reply.get(), limits);
    if (limits.maxBody > 0) {
        // Qt keeps the whole body in memory: a reply that never ends must not fill it.
        const qint64 cap = limits.maxBody;
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, watch,
                         [watch, cap](qint64 received, qint64 total) {
                             if (received > cap || total > cap)
                                 watch->expire(ReplyWatch::Expired::TooLarge);
                         });
    }
    co_await reply.get();
    throwIfNoAnswer(reply.get(), watch);
    if (limits.maxBody > 0 && reply->bytesAvailable() > limits.maxBody)
        throw TransportError(tr("服务器的响应过大"));
    co_return HttpResult{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                         reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                         reply->rawHeader("Retry-After")};
}

void HttpClient::throwIfNoAnswer(QNetworkReply *reply, const ReplyWatch *watch)
{
    if (watch && watch->expired() != ReplyWatch::Expired::None)
        throw TransportError(ReplyWatch::text(watch->expired()));
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() == QNetworkReply::OperationCanceledError || !answered)
        throw TransportError(TransportWords::of(reply->error()), reply->errorString());
}
