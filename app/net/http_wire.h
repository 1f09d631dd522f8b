#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QAbstractSocket;
class QObject;
class QString;

/// The port of `url`, or its scheme's (443 for https, else 80).
int httpPort(const QUrl &url);

/// A connection to `url`'s server, not yet started: TLS for https, whose certificate errors end
/// it (nothing here ever ignores them). `ready` runs in `context` once it can carry a request.
/// Null, with `whyNot` set, when https is asked for and this system has no TLS.
/// `certificatePin`: the one certificate of the server's own the user chose to trust, if any.
QAbstractSocket *newHttpSocket(const QUrl &url, QObject *context, std::function<void()> ready, QString *whyNot,
                               const QString &certificatePin = QString());
/// Starts `socket` (made by newHttpSocket for `url`) connecting.
void connectHttpSocket(QAbstractSocket *socket, const QUrl &url);

/// The start of an HTTP/1.1 request for `url`: the request line and the Host header, each
/// ending its line.
QByteArray httpRequestStart(const QByteArray &verb, const QUrl &url);

/// An HTTP/1.1 answer's head as it came off the connection.
struct HttpHead
{
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 contentLength = -1; ///< -1 when not stated
    bool chunked = false;
    bool closes = false; ///< the server ends the connection after this answer

    /// Whether the body's end is known without the connection closing.
    bool delimited() const { return chunked || contentLength >= 0; }

    enum class Take { Incomplete, Done, Invalid };
    /// Where a head ends in `data`: the first empty line, after lines ending in CRLF or in a
    /// bare LF (as curl accepts). The head's length without its last line end, and the length
    /// through the empty line; none before it has come.
    static std::optional<std::pair<qsizetype, qsizetype>> blankLine(QByteArrayView data);
    /// Takes the next final head (interim "1xx" ones are dropped) off the front of `in`.
    /// `bodyless`: an answer that never has a body, whatever its headers say (to a HEAD).
    static Take take(QByteArray &in, HttpHead &head, bool bodyless = false);
};

/// The body of a "Transfer-Encoding: chunked" answer, decoded as it arrives.
class ChunkedBody
{
public:
    /// Moves what can be decoded from the front of `in` to the end of `out`; false when the
    /// encoding is broken.
    bool decode(QByteArray &in, QByteArray &out);
    /// The last chunk and the trailers have arrived.
    bool done() const { return m_state == State::Done; }

private:
    enum class State { Size, Data, DataEnd, Trailers, Done };
    State m_state = State::Size;
    qint64 m_left = 0;
};
