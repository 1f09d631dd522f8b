/*
 * Sends a one-byte ranged GET and returns the first status that isn't a redirect. It aborts the
 * reply once that status is known or the limit passes, so the body is never read.
 */
#include "net/link_probe.h"

#include "net/http_client.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <memory>

QCoro::Task<std::optional<int>> probeLinkStatus(HttpClient &client, QUrl url, std::chrono::milliseconds limit)
{
    QNetworkRequest request(url);
    request.setRawHeader("Range", "bytes=0-0");
    ReplyPtr reply;
    try {
        reply = client.start("GET", request, QByteArray());
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    // The lambda and the coroutine share this storage. If no headers arrived before the reply
    // finished, the finished reply's status is used.
    auto status = std::make_shared<std::optional<int>>();
    QNetworkReply *raw = reply.get();
    // Queued aborts: this runs inside the reply's own signals.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, status] {
        const QVariant code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid() || (code.toInt() >= 300 && code.toInt() < 400))
            return; // a redirect is followed; the final answer counts
        *status = code.toInt();
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    auto *timer = new QTimer(raw);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, raw, &QNetworkReply::abort);
    timer->start(limit);
    if (!raw->isFinished())
        co_await raw;
    if (!status->has_value()) {
        const QVariant code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (code.isValid())
            *status = code.toInt();
    }
    co_return *status;
}
