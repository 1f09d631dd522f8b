/*
 * Builds and reads the HTTP/1.1 wire format for a connection driven by hand. httpRequestStart
 * writes the request line and Host header. newHttpSocket and connectHttpSocket make and start a
 * plain or TLS socket on the URL's proxy route. HttpHead::take parses an answer's head off the
 * front of a receive buffer, and ChunkedBody decodes a chunked body piece by piece. Both parsers
 * remove only what they have used from the caller's buffer, so they can be called again as more
 * bytes are appended.
 */
#include "net/http_wire.h"

#include "net/certificate_pin.h"
#include "net/proxy_route.h"
#include "net/wire_limits.h"

#include <QCoreApplication>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstring>

namespace {

// Only the exact scheme "https" maps to 443; any other scheme, an empty one included, gets 80.
int schemePort(const QUrl &url)
{
    return url.scheme() == u"https" ? 443 : 80;
}

} // namespace

QByteArray httpRequestStart(const QByteArray &verb, const QUrl &url)
{
    // The path and query as they go on the wire; the port only when it is not the scheme's.
    const QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    const QString host = url.host(QUrl::FullyEncoded);
    const int port = httpPort(url);
    QByteArray start;
    start.reserve(verb.size() + target.size() + host.size() + 48);
    start += verb;
    start += ' ';
    if (!target.startsWith('/'))
        start += '/';
    start += target;
    start += " HTTP/1.1\r\nHost: ";
    // Here a colon can only come from an IPv6 literal, which the Host header needs in brackets, as
    // in "[::1]:8080".
    const bool literalV6 = host.contains(u':');
    if (literalV6)
        start += '[';
    start += host.toLatin1();
    if (literalV6)
        start += ']';
    if (port != schemePort(url)) {
        start += ':';
        start += QByteArray::number(port);
    }
    start += "\r\n";
    return start;
}

int httpPort(const QUrl &url)
{
    return url.port(schemePort(url));
}

// The socket has no parent, so the caller owns it. `ready` is tied to `context` and stops firing
// once that object is gone. A plain socket is ready on connected, a TLS one only once the
// handshake ends (encrypted). `whyNot` is written only when TLS is missing.
QAbstractSocket *newHttpSocket(const QUrl &url, QObject *context, std::function<void()> ready, QString *whyNot,
                               const QString &certificatePin)
{
    // The same route as the API's requests: the proxy for this very address, tunnelled.
    const QNetworkProxy proxy = ProxyRoute::forUrl(url);
    if (url.scheme() != u"https") {
        auto *socket = new QTcpSocket;
        socket->setProxy(proxy);
        QObject::connect(socket, &QAbstractSocket::connected, context, std::move(ready));
        return socket;
    }
    if (!QSslSocket::supportsSsl()) {
        *whyNot = QCoreApplication::translate("HttpWire", "此系统不支持 HTTPS 连接");
        return nullptr;
    }
    auto *socket = new QSslSocket;
    socket->setProxy(proxy);
    CertificatePin::guard(socket, certificatePin);
    QObject::connect(socket, &QSslSocket::encrypted, context, std::move(ready));
    return socket;
}

void connectHttpSocket(QAbstractSocket *socket, const QUrl &url)
{
    const auto port = quint16(httpPort(url));
    // The socket's type picks the call: a QSslSocket starts TLS as soon as TCP connects, and that
    // is what later emits encrypted.
    if (auto *secure = qobject_cast<QSslSocket *>(socket))
        secure->connectToHostEncrypted(url.host(), port);
    else
        socket->connectToHost(url.host(), port);
}

// For "HTTP/1.1 200 OK\r\n\r\n", "\n\r\n" is found at 16, giving {16, 19}: the head keeps the
// status line's trailing \r, and 19 bytes are used. For the same line with "\n\n", it gives {15,
// 17}.
std::optional<std::pair<qsizetype, qsizetype>> HttpHead::blankLine(QByteArrayView data)
{
    const qsizetype crlf = data.indexOf("\n\r\n");
    const qsizetype lf = data.indexOf("\n\n");
    // Whichever blank line comes first wins, so an earlier LF-only one is not skipped for a later
    // CRLF one.
    if (lf >= 0 && (crlf < 0 || lf < crlf))
        return std::pair{lf, lf + 2};
    if (crlf >= 0)
        return std::pair{crlf, crlf + 3};
    return std::nullopt;
}

// Incomplete and Invalid leave the current head in `in`. Invalid comes from a head with no blank
// line past WireLimits::kMaxHead, or one that can't be parsed. `head` is written only on Done.
HttpHead::Take HttpHead::take(QByteArray &in, HttpHead &head, bool bodyless)
{
    for (;;) {
        const auto blank = blankLine(in);
        if (!blank)
            return in.size() > WireLimits::kMaxHead ? Take::Invalid : Take::Incomplete;
        const qsizetype end = blank->first;
        // Read in place: only the headers kept are copied out.
        const QByteArrayView block(in.constData(), end);
        qsizetype lineEnd = block.indexOf('\n');
        if (lineEnd < 0)
            lineEnd = block.size();
        const QByteArrayView statusLine = block.first(lineEnd).trimmed();
        const qsizetype firstSpace = statusLine.indexOf(' ');
        if (!statusLine.startsWith("HTTP/1.") || firstSpace < 0)
            return Take::Invalid;
        const QByteArrayView rest = statusLine.sliced(firstSpace + 1);
        bool ok = false;
        // Only three characters after the first space form the code. "HTTP/1.1 404 Not Found"
        // gives 404 and the reason "Not Found"; "HTTP/1.1 20" gives 20, which the range check
        // refuses.
        const int status = rest.first(qMin<qsizetype>(3, rest.size())).toInt(&ok);
        if (!ok || status < 100 || status > 999)
            return Take::Invalid;
        if (status < 200) {
            in.remove(0, blank->second);
            continue; // "100 Continue" and the like: the real answer follows
        }

        HttpHead parsed;
        parsed.headers.reserve(16);
        parsed.status = status;
        parsed.reason = rest.size() > 4 ? rest.sliced(4).trimmed().toByteArray() : QByteArray();
        // HTTP/1.0 closes by default; a Connection header can turn it either way, and the last one
        // wins.
        parsed.closes = statusLine.startsWith("HTTP/1.0");
        for (qsizetype at = lineEnd + 1; at < block.size();) {
            const auto *newline =
                static_cast<const char *>(std::memchr(block.data() + at, '\n', size_t(block.size() - at)));
            const qsizetype next = newline ? newline - block.data() : block.size();
            const QByteArrayView line = block.sliced(at, next - at);
            at = next + 1;
            const qsizetype colon = line.indexOf(':');
            // Lines with no colon, or with nothing before it, are skipped, not refused.
            if (colon <= 0)
                continue;
            const QByteArrayView name = line.first(colon).trimmed();
            const QByteArrayView value = line.sliced(colon + 1).trimmed();
            parsed.headers.append({name.toByteArray(), value.toByteArray()});
            // If Content-Length is repeated, the last one counts; a negative or non-numeric one
            // makes the whole head Invalid.
            if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
                const qint64 length = value.toLongLong(&ok);
                if (!ok || length < 0)
                    return Take::Invalid;
                parsed.contentLength = length;
            } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
                // This is assigned, not combined, so a later Transfer-Encoding without "chunked"
                // clears an earlier one.
                parsed.chunked = value.toByteArray().toLower().contains("chunked");
            } else if (name.compare("connection", Qt::CaseInsensitive) == 0) {
                const QByteArray option = value.toByteArray().toLower();
                if (option.contains("close"))
                    parsed.closes = true;
                else if (option.contains("keep-alive"))
                    parsed.closes = false;
            }
        }
        in.remove(0, blank->second);
        if (parsed.chunked)
            parsed.contentLength = -1; // the chunks say where the body ends
        // An answer to HEAD, a 204 and a 304 never have a body, so the length is forced to 0 and
        // delimited() holds.
        if (bodyless || status == 204 || status == 304) {
            parsed.chunked = false;
            parsed.contentLength = 0;
        }
        head = parsed;
        return Take::Done;
    }
}

// The states run Size, Data, DataEnd and back to Size, or after a zero size Trailers then Done.
// `at` counts the bytes used, and only those are removed, so a half-arrived line waits for the
// next call. On false, `in` is left as it was, though `out` may already have grown.
bool ChunkedBody::decode(QByteArray &in, QByteArray &out)
{
    qsizetype at = 0;
    while (m_state != State::Done) {
        if (m_state == State::Data) {
            // Data can span calls: with 10 bytes left and 4 available, 4 are copied and 6 stay
            // owed.
            const qint64 n = qMin<qint64>(m_left, in.size() - at);
            if (n <= 0)
                break;
            out.append(in.constData() + at, n);
            at += n;
            m_left -= n;
            if (m_left == 0)
                m_state = State::DataEnd;
            continue;
        }
        // Size, chunk-end and trailer lines must end in CRLF; a bare LF does not end them here.
        const qsizetype lineEnd = in.indexOf("\r\n", at);
        if (lineEnd < 0) {
            // More than 4096 bytes without a CRLF counts as broken encoding instead of being
            // buffered without end.
            if (in.size() - at > 4096)
                return false;
            break;
        }
        const QByteArray line = in.mid(at, lineEnd - at);
        at = lineEnd + 2;
        switch (m_state) {
        case State::Size: {
            bool ok = false;
            // Extensions after ';' are dropped and the size is hexadecimal: "1a;name=x" gives 26.
            const qint64 size = line.split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return false;
            m_left = size;
            m_state = size == 0 ? State::Trailers : State::Data;
            break;
        }
        case State::DataEnd:
            if (!line.isEmpty())
                return false;
            m_state = State::Size;
            break;
        case State::Trailers:
            // Trailer lines are read and dropped; only the empty line ends the body, and any bytes
            // after it stay in `in`.
            if (line.isEmpty())
                m_state = State::Done;
            break;
        default:
            break;
        }
    }
    in.remove(0, at);
    return true;
}
