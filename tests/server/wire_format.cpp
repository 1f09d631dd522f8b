/*
 * Reproduces byte for byte the text formats the header names: RFC 3339 and HTTP dates, URL path
 * escaping and unescaping, query parsing, HMAC signs with an expiry, and file type and MIME type
 * from the extension. appendJson and appendJsonObject write JSON the way QJsonDocument's compact
 * form does, straight into a byte buffer, without building a document. The functions keep no state
 * between calls; the tables are function-local statics built on first use.
 */
#include "wire_format.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qovtest::wire {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Accepts both cases; -1 marks a character that is not hex, and callers treat that as a bad
// escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Go's shouldEscape for encodePathSegment.
bool keepInSegment(unsigned char c)
{
    // Everything else is escaped, '/' included, so encodePath splits on slashes before escaping.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-':
    case '_':
    case '.':
    case '~':
    case '$':
    case '&':
    case '+':
    case ':':
    case '=':
    case '@':
        return true;
    default:
        return false;
    }
}

// Go's unescape in query mode; nullopt on a bad escape.
std::optional<QByteArray> queryUnescape(const QByteArray &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            // A '%' needs two more bytes: "%4" at the end fails.
            if (i + 2 >= s.size())
                return std::nullopt;
            const int hi = hexValue(s[i + 1]);
            const int lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // '+' becomes a space only here, in query mode. Example: "a%2Bb+c" gives "a+b c".
            out.append(char(hi * 16 + lo));
            i += 2;
        } else if (c == '+') {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}

const QSet<QString> &textTypes()
{
    static const QSet<QString> types = {"txt",       "htm",  "html", "xml", "java", "properties", "sql", "js",
                                        "md",        "json", "conf", "ini", "vue",  "php",        "py",  "bat",
                                        "gitignore", "yml",  "go",   "sh",  "c",    "cpp",        "h",   "hpp",
                                        "tsx",       "vtt",  "srt",  "ass", "rs",   "lrc"};
    return types;
}

} // namespace

QString rfc3339(qint64 unixNanos)
{
    // C++ division truncates toward zero, so negative values are moved to a floor. Example: -1
    // gives seconds -1, nanos 999999999.
    qint64 seconds = unixNanos / 1000000000;
    qint64 nanos = unixNanos % 1000000000;
    if (nanos < 0) {
        nanos += 1000000000;
        --seconds;
    }
#ifdef Q_OS_UNIX
    // The offset of local time then, without Qt's time zone machinery (once per listed entry).
    const time_t asTime = time_t(seconds);
    tm local{};
    // tm_gmtoff gives the offset in effect at that instant; QDateTime is used only if localtime_r
    // fails.
    const int offset =
        localtime_r(&asTime, &local) ? int(local.tm_gmtoff) : QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
#else
    const int offset = QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
#endif
    // The wall clock at that offset, written out by hand: a listing writes one per entry.
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(seconds + offset, Qt::UTC);
    const QDate day = wall.date();
    const QTime time = wall.time();
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04d-%02d-%02dT%02d:%02d:%02d", day.year(), day.month(), day.day(),
                  time.hour(), time.minute(), time.second());
    QString text = QString::fromLatin1(digits);
    if (nanos != 0) {
        QString fraction = QStringLiteral("%1").arg(nanos, 9, 10, QLatin1Char('0'));
        // Trailing zeros go: 500000000 gives ".5", 1500 gives ".0000015".
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    if (offset == 0)
        return text + QLatin1Char('Z');
    // Seconds within the offset are dropped. Example: 19800 s is 330 min, giving "+05:30".
    const int minutes = std::abs(offset) / 60;
    return text
         + QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray httpDate(qint64 unixSeconds)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(unixSeconds, QTimeZone::utc());
    // The C locale keeps day and month names in English whatever the system locale.
    return QLocale::c().toString(utc, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " GMT";
}

std::optional<qint64> parseHttpDate(const QByteArray &text)
{
    QByteArray trimmed = text.trimmed();
    // Only the " GMT" form is accepted; the rest is read in the same pattern as httpDate and taken
    // as UTC.
    if (!trimmed.endsWith(" GMT"))
        return std::nullopt;
    trimmed.chop(4);
    QDateTime parsed =
        QLocale::c().toDateTime(QString::fromLatin1(trimmed), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!parsed.isValid())
        return std::nullopt;
    parsed.setTimeZone(QTimeZone::utc());
    return parsed.toSecsSinceEpoch();
}

QString pathEscape(const QString &segment)
{
    const QByteArray utf8 = segment.toUtf8();
    QByteArray out;
    // Room for the worst case, where every byte becomes three.
    out.reserve(utf8.size() * 3);
    // Works per UTF-8 byte with upper-case hex: "a b" gives "a%20b", "é" gives "%C3%A9".
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (keepInSegment(c)) {
            out.append(ch);
        } else {
            out.append('%');
            out.append(kHex[c >> 4]);
            out.append(kHex[c & 15]);
        }
    }
    return QString::fromLatin1(out);
}

QString encodePath(const QString &path)
{
    // split keeps empty segments, so leading, trailing and doubled slashes survive.
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString &segment : segments)
        segment = pathEscape(segment);
    return segments.join(QLatin1Char('/'));
}

std::optional<QString> pathUnescape(const QByteArray &text, QString *error)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.append(text[i]);
            continue;
        }
        // The message quotes up to three characters from the '%': a trailing "%4" gives invalid
        // URL escape "%4".
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) {
            if (error) {
                *error = QStringLiteral("invalid URL escape \"%1\"").arg(QString::fromUtf8(text.mid(i, 3)));
            }
            return std::nullopt;
        }
        out.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
        i += 2;
    }
    // Decoded bytes are read as UTF-8, and '+' stays '+'.
    return QString::fromUtf8(out);
}

QList<QPair<QString, QString>> parseQuery(const QByteArray &rawQuery)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray &part : rawQuery.split('&')) {
        // A part holding ';' is dropped whole; a key without '=' gets an empty value. Example:
        // "a=1&b&c=%zz" gives (a,1) and (b,"").
        if (part.isEmpty() || part.contains(';'))
            continue;
        const qsizetype eq = part.indexOf('=');
        const auto key = queryUnescape(eq < 0 ? part : part.left(eq));
        const auto value = queryUnescape(eq < 0 ? QByteArray() : part.mid(eq + 1));
        if (!key || !value)
            continue;
        pairs.append({QString::fromUtf8(*key), QString::fromUtf8(*value)});
    }
    return pairs;
}

namespace {

QString signWithExpiry(const QString &key, const QString &absPath, qint64 expire)
{
    // The MAC covers "<path>:<expire>"; Base64UrlEncoding without OmitTrailingEquals keeps the '='
    // padding.
    const QByteArray data = absPath.toUtf8() + ':' + QByteArray::number(expire);
    const QByteArray mac = QMessageAuthenticationCode::hash(data, key.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding)) + QLatin1Char(':')
         + QString::number(expire);
}

} // namespace

QString sign(const QString &key, const QString &absPath)
{
    return signWithExpiry(key, absPath, 0);
}

SignCheck verifySign(const QString &key, const QString &absPath, const QString &sign)
{
    // base64url has no ':', so the text after the last ':' is the expiry; a sign with no ':' is
    // read whole as the expiry.
    const QString expireText = sign.section(QLatin1Char(':'), -1);
    if (expireText.isEmpty())
        return SignCheck::ExpireMissing;
    bool ok = false;
    const qint64 expire = expireText.toLongLong(&ok);
    if (!ok)
        return SignCheck::ExpireInvalid;
    // 0 never expires; any other past second fails before the MAC is recomputed.
    if (expire != 0 && expire < QDateTime::currentSecsSinceEpoch())
        return SignCheck::Expired;
    return signWithExpiry(key, absPath, expire) == sign ? SignCheck::Ok : SignCheck::Invalid;
}

QString signCheckMessage(SignCheck result)
{
    switch (result) {
    case SignCheck::Ok:
        return QString();
    case SignCheck::ExpireMissing:
        return QStringLiteral("expire missing");
    case SignCheck::ExpireInvalid:
        return QStringLiteral("expire invalid");
    case SignCheck::Expired:
        return QStringLiteral("sign expired");
    case SignCheck::Invalid:
        // Invalid, and any value outside the enum, reach the shared return below.
        break;
    }
    return QStringLiteral("sign invalid");
}

QString extension(const QString &name)
{
    // Uses the last dot: "a.tar.gz" gives "gz", ".gitignore" gives "gitignore", "README" gives "".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

int fileType(const QString &name, bool isDir)
{
    // A folder is 1 whatever its name; an extension in no set is 0.
    if (isDir)
        return 1;
    static const QSet<QString> audio = {"mp3", "flac", "ogg", "m4a", "wav", "opus", "wma"};
    static const QSet<QString> video = {"mp4", "mkv", "avi", "mov", "rmvb", "webm", "flv", "m3u8"};
    static const QSet<QString> image = {"jpg", "tiff", "jpeg", "png", "gif", "bmp", "svg", "ico", "swf", "webp"};
    const QString ext = extension(name);
    if (video.contains(ext))
        return kTypeVideo;
    if (audio.contains(ext))
        return 3;
    if (textTypes().contains(ext))
        return kTypeText;
    if (image.contains(ext))
        return kTypeImage;
    return 0;
}

QByteArray mimeType(const QString &name)
{
    // Go's built-in table plus what a Debian /etc/mime.types adds for common NAS files.
    static const QHash<QString, QByteArray> types = {
        {"css", "text/css; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"json", "application/json"},
        {"xml", "text/xml; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"md", "text/markdown; charset=utf-8"},
        {"csv", "text/csv; charset=utf-8"},
        {"srt", "application/x-subrip"},
        {"pdf", "application/pdf"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"zip", "application/zip"},
        {"7z", "application/x-7z-compressed"},
        {"iso", "application/x-iso9660-image"},
        {"gif", "image/gif"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"bmp", "image/bmp"},
        {"mp4", "video/mp4"},
        {"mkv", "video/x-matroska"},
        {"webm", "video/webm"},
        {"mov", "video/quicktime"},
        {"avi", "video/x-msvideo"},
        {"mp3", "audio/mpeg"},
        {"flac", "audio/flac"},
        {"m4a", "audio/mp4"},
        {"wav", "audio/x-wav"},
    };
    // Matching ignores case because extension() lowers it; unknown names get octet-stream.
    return types.value(extension(name), QByteArrayLiteral("application/octet-stream"));
}

QByteArray etag(qint64 unixSeconds, qint64 size)
{
    // Example: seconds 255, size 4096 gives "ff-1000" in quotes.
    return '"' + QByteArray::number(unixSeconds, 16) + '-' + QByteArray::number(size, 16) + '"';
}

void appendJson(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::Double:
        // An integer as its digits, a floating-point number (even a whole one) in its shortest
        // form, by how the value holds it.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            out += QByteArray::number(value.toInteger());
        else if (std::isfinite(value.toDouble()))
            out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            out += "null";
        return;
    case QJsonValue::String:
        break;
    case QJsonValue::Array:
        // Arrays and objects are handed to QJsonDocument, so nested values follow Qt's own writer.
        out += QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
        return;
    case QJsonValue::Object:
        out += QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        return;
    }
    // Escaped as Qt escapes: quote, backslash and control characters; the rest in UTF-8.
    const QString text = value.toString();
    out += '"';
    // plainFrom is where the current run of unescaped text starts; each run is copied in one UTF-8
    // conversion just before the next escape.
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype to) {
        if (to > plainFrom)
            out += QStringView(text).sliced(plainFrom, to - plainFrom).toUtf8();
    };
    static constexpr char hex[] = "0123456789abcdef";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A valid surrogate pair stays plain and is encoded as one UTF-8 character by the flush.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // a pair: plain text
            continue;
        }
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c))
            continue;
        flushPlain(i);
        plainFrom = i + 1;
        out += '\\';
        if (QChar::isSurrogate(c)) { // alone: by its number, as Qt writes it
            out += 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xf];
            continue;
        }
        switch (c) {
        case u'"':
            out += '"';
            break;
        case u'\\':
            out += '\\';
            break;
        case u'\b':
            out += 'b';
            break;
        case u'\f':
            out += 'f';
            break;
        case u'\n':
            out += 'n';
            break;
        case u'\r':
            out += 'r';
            break;
        case u'\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    flushPlain(text.size());
    out += '"';
}

void appendJsonObject(QByteArray &out, QList<QPair<QString, QJsonValue>> fields)
{
    // As QJsonObject keeps them: by name, the last of a repeated name, none that is undefined.
    std::stable_sort(fields.begin(), fields.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    out += '{';
    bool first = true;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const auto &[name, value] = fields.at(i);
        if (value.isUndefined() || (i + 1 < fields.size() && fields.at(i + 1).first == name))
            continue;
        if (!first)
            out += ',';
        first = false;
        appendJson(out, name);
        out += ':';
        appendJson(out, value);
    }
    out += '}';
}

} // namespace qovtest::wire
