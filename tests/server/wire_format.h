#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Text formats the real server produces with Go's standard library, reproduced byte for byte.
namespace qovtest::wire {

/// Go's time.Time JSON: RFC 3339, trimmed nanoseconds, the local zone ("Z" for UTC).
QString rfc3339(qint64 unixNanos);
inline constexpr auto kZeroTime = "0001-01-01T00:00:00Z";
/// "Mon, 02 Jan 2006 15:04:05 GMT"
QByteArray httpDate(qint64 unixSeconds);
std::optional<qint64> parseHttpDate(const QByteArray &text);

/// url.PathEscape: keeps A-Z a-z 0-9 - _ . ~ $ & + : = @, escapes the rest as %XX.
QString pathEscape(const QString &segment);
/// utils.EncodePath(path, true): pathEscape on every segment, slashes kept.
QString encodePath(const QString &path);
/// url.PathUnescape: %XX decoded, '+' kept. On a bad escape, *error gets Go's message.
std::optional<QString> pathUnescape(const QByteArray &text, QString *error);
/// url.ParseQuery on a raw query string: '&'-separated, '+' is a space, bad pairs dropped.
QList<QPair<QString, QString>> parseQuery(const QByteArray &rawQuery);

/// base64url(HMAC-SHA256(key, "<path>:0")) + ":0" — the never-expiring sign of a path.
QString sign(const QString &key, const QString &absPath);
enum class SignCheck { Ok, ExpireMissing, ExpireInvalid, Expired, Invalid };
SignCheck verifySign(const QString &key, const QString &absPath, const QString &sign);
QString signCheckMessage(SignCheck result);

/// The list item "type": 0 other, 1 folder, 2 video, 3 audio, 4 text, 5 image (by extension).
int fileType(const QString &name, bool isDir = false);
inline constexpr int kTypeVideo = 2;
inline constexpr int kTypeText = 4;
inline constexpr int kTypeImage = 5;
/// The Content-Type the server sends for a file name.
QByteArray mimeType(const QString &name);
/// Lower-case extension without the dot, "" when none.
QString extension(const QString &name);

/// The local driver's ETag: "<hex unix mtime>-<hex size>", quotes included.
QByteArray etag(qint64 unixSeconds, qint64 size);

/// Appends `value` as QJsonDocument's compact form writes it, without building a document.
void appendJson(QByteArray &out, const QJsonValue &value);
/// An object of `fields` as QJsonObject's compact form writes it: names in sorted order.
void appendJsonObject(QByteArray &out, QList<QPair<QString, QJsonValue>> fields);

} // namespace qovtest::wire
