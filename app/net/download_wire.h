#pragma once

#include "net/http_client.h"

#include <QNetworkReply>
#include <QUrl>

#include <optional>

/// What downloads read off their replies and how they follow a redirect: shared by the
/// download over one connection and the download in segments.
namespace DownloadWire {

/// What a download's reply said when it was not the file.
HttpResult answerOf(QNetworkReply *reply, const QByteArray &body);
int statusOf(QNetworkReply *reply);
bool isRedirect(int status);
bool sameOrigin(const QUrl &a, const QUrl &b);
/// The stated size N of a "Content-Range: bytes */N" header, if the reply has one.
std::optional<qint64> unsatisfiedSize(QNetworkReply *reply);

/// "bytes <first>-<last>/<total>" of a 206.
struct ContentRange
{
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};
std::optional<ContentRange> contentRange(QNetworkReply *reply);

/// The GET of a file's bytes: redirects handed back, the credentials `auth` only for the server
/// itself (`origin`), never for a storage host it redirects to, the byte range `range` ("" for
/// the whole file) of the version `validator` names (If-Range; "" for none), no compression,
/// read on this thread off a kept connection.
QNetworkRequest fileRequest(const QUrl &url, const QUrl &origin, const QByteArray &auth, const QByteArray &range,
                            const QString &validator);

/// Aborts from the event loop: never inside the reply's own signal.
void abortSoon(QNetworkReply *reply);
/// The address a redirect names; throws for a loop, a missing or a non-web address.
QUrl nextHop(const QUrl &url, QNetworkReply *raw, int hop);

} // namespace DownloadWire
