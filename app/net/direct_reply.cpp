#include "net/direct_reply.h"

#include "net/certificate_pin.h"

#include <QAbstractSocket>

#include <limits>

DirectReply::DirectReply(ConnectionPool *pool, const QNetworkRequest &request, QObject *parent)
    : QNetworkReply(parent)
    , m_pool(pool)
    , m_key(ConnectionPool::keyOf(request.url()))
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // On a kept connection the request goes at once: its answer comes from the event loop, once
    // the caller has connected its signals. Anything else starts from there, as Qt's replies do.
    if (!usableTarget() || !takeKeptConnection())
        QMetaObject::invokeMethod(this, &DirectReply::start, Qt::QueuedConnection);
    m_constructing = false;
}

DirectReply::~DirectReply()
{
    release(false);
}

void DirectReply::start()
{
    if (isFinished())
        return;
    if (!usableTarget()) {
        fail(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(url().scheme()));
        return;
    }
    if (!takeKeptConnection())
        connectNew();
}

bool DirectReply::usableTarget() const
{
    const QUrl target = url();
    return target.isValid() && !target.host().isEmpty() && (target.scheme() == u"http" || target.scheme() == u"https");
}

bool DirectReply::takeKeptConnection()
{
    QAbstractSocket *socket = m_pool ? m_pool->take(m_key) : nullptr;
    if (!socket)
        return false;
    m_reused = true;
    attach(socket);
    sendRequest();
    return true;
}

void DirectReply::connectNew()
{
    m_reused = false;
    const QUrl target = url();
    emit socketStartedConnecting();
    if (isFinished())
        return;
    QString whyNot;
    QAbstractSocket *socket = newHttpSocket(
        target, this, [this] { sendRequest(); }, &whyNot, request().attribute(CertificatePin::kAttribute).toString());
    if (!socket) {
        fail(SslHandshakeFailedError, whyNot);
        return;
    }
    attach(socket);
    connectHttpSocket(socket, target);
}

void DirectReply::attach(QAbstractSocket *socket)
{
    m_socket = socket;
    socket->setParent(this);
    socket->setReadBufferSize(readBufferSize());
    connect(socket, &QAbstractSocket::readyRead, this, &DirectReply::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &DirectReply::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &DirectReply::onSocketError);
}

void DirectReply::sendRequest()
{
    if (isFinished() || !m_socket)
        return;
    QByteArray head = httpRequestStart("GET", url());
    const QNetworkRequest sent = request();
    for (const QByteArray &name : sent.rawHeaderList()) {
        head += name;
        head += ": ";
        head += sent.rawHeader(name);
        head += "\r\n";
    }
    head += "\r\n";
    QAbstractSocket *socket = m_socket;
    socket->write(head);
    socket->flush(); // out now, not at the next turn of the event loop
    // A connection found broken as it was written has been left already, for a fresh one or
    // for good: the request did not go.
    if (isFinished() || m_socket != socket)
        return;
    m_requestWritten = true;
    emit requestSent();
}

void DirectReply::onReadyRead()
{
    if (isFinished() || !m_socket)
        return;
    m_answerStarted = true;
    if (!m_headDone) {
        readHead();
        if (isFinished() || !m_headDone)
            return;
    }
    pull();
}

void DirectReply::readHead()
{
    // Only the head comes off the connection: a plain body stays in its buffer until read(), so
    // a small file's body is not copied twice on its way. Interim answers go by on the way.
    // Most heads are a few hundred bytes: a longer one comes off a piece at a time.
    constexpr qint64 kLookAhead = 1024;
    while (!m_headDone && !isFinished() && m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray ahead = m_socket->peek(kLookAhead);
        // The blank line may straddle what was taken before and what waits now.
        const QByteArray tail = m_in.right(3);
        const auto blank = HttpHead::blankLine(tail + ahead);
        m_in += m_socket->read(blank ? blank->second - tail.size() : ahead.size());
        takeHead();
    }
}

void DirectReply::takeHead()
{
    switch (HttpHead::take(m_in, m_head)) {
    case HttpHead::Take::Incomplete:
        return;
    case HttpHead::Take::Invalid:
        fail(ProtocolFailure, QStringLiteral("Invalid HTTP response"));
        return;
    case HttpHead::Take::Done:
        break;
    }
    m_headDone = true;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_head.status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(m_head.reason));
    for (const auto &[name, value] : std::as_const(m_head.headers)) {
        // Repeated headers read as one list, as Qt joins them.
        const QByteArray before = rawHeader(name);
        setRawHeader(name, before.isEmpty() ? value : before + ", " + value);
    }
    // What came with the head belongs to the body.
    if (!m_head.chunked && !m_in.isEmpty()) {
        if (m_head.contentLength >= 0 && m_in.size() > m_head.contentLength)
            m_head.closes = true; // more than the answer: the connection is not reused
        const qint64 take = m_head.contentLength >= 0 ? qMin<qint64>(m_in.size(), m_head.contentLength) : m_in.size();
        m_buffer.append(m_in.constData(), take);
        m_bodyIn += take;
        m_unannounced = take > 0;
        m_in.clear();
    }
    emit metaDataChanged();
}

void DirectReply::pull()
{
    m_pullQueued = false;
    if (isFinished() || !m_headDone)
        return;
    const qint64 before = buffered();
    if (m_head.chunked && m_socket) {
        // The framing is taken off here; the data waits in the buffer, within its size.
        const qint64 limit = readBufferSize();
        const qint64 room = limit > 0 ? qMax<qint64>(limit - buffered(), 0) : qint64(1) << 20;
        if (room > 0) {
            m_in += m_socket->read(qMin<qint64>(room, 1 << 20));
            if (!m_chunks.decode(m_in, m_buffer)) {
                fail(ProtocolFailure, QStringLiteral("Invalid chunked body"));
                return;
            }
            m_bodyIn += buffered() - before;
        }
    }
    // A plain body stays in the connection's buffer until read(): no copy on the way.
    if (buffered() > before || m_unannounced || bodyOnSocket() > 0) {
        m_unannounced = false;
        emit downloadProgress(m_bodyIn + bodyOnSocket(), m_head.contentLength);
        if (isFinished())
            return;
        m_inPull = true;
        m_pullDue = false;
        emit readyRead();
        m_inPull = false;
        if (isFinished())
            return;
    }
    if (!m_head.chunked && m_socket) {
        // What the reader left on the connection comes into the reply's own buffer, within its
        // size: the answer ends, and frees the connection, for a reader that reads late too.
        const qint64 limit = readBufferSize();
        const qint64 left = bodyOnSocket();
        const qint64 take = limit > 0 ? qMin(left, qMax<qint64>(limit - buffered(), 0)) : left;
        if (take > 0) {
            if (m_pos > 0) { // what was read already goes first
                m_buffer.remove(0, m_pos);
                m_pos = 0;
            }
            m_buffer.append(m_socket->read(take));
            m_bodyIn += take;
        }
    }
    const bool whole = m_head.chunked ? m_chunks.done() : m_head.contentLength >= 0 && m_bodyIn >= m_head.contentLength;
    const bool drained = !m_socket || m_socket->bytesAvailable() == 0;
    if (whole) {
        complete();
    } else if (m_peerClosed && drained) {
        if (m_head.delimited())
            fail(RemoteHostClosedError, QStringLiteral("Connection closed"));
        else
            complete(); // an answer without a length ends with the connection
    } else if (std::exchange(m_pullDue, false)) {
        schedulePull();
    }
}

qint64 DirectReply::bodyOnSocket() const
{
    if (!m_socket || !m_headDone || m_head.chunked)
        return 0;
    const qint64 left =
        m_head.contentLength >= 0 ? m_head.contentLength - m_bodyIn : std::numeric_limits<qint64>::max();
    return qMin(left, m_socket->bytesAvailable());
}

void DirectReply::schedulePull()
{
    if (m_pullQueued || isFinished())
        return;
    m_pullQueued = true;
    QMetaObject::invokeMethod(this, &DirectReply::pull, Qt::QueuedConnection);
}

void DirectReply::onSocketError()
{
    if (isFinished() || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    const bool closedByPeer =
        error == QAbstractSocket::RemoteHostClosedError || m_socket->state() == QAbstractSocket::UnconnectedState;
    if (!m_answerStarted && m_socket->bytesAvailable() == 0) {
        if (m_reused && !m_retried && closedByPeer) {
            // A kept connection the server had closed while it was idle: once more, fresh.
            m_retried = true;
            release(false);
            connectNew();
            return;
        }
        switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            fail(ConnectionRefusedError, QStringLiteral("Connection refused"));
            return;
        case QAbstractSocket::HostNotFoundError:
            fail(HostNotFoundError, QStringLiteral("Host %1 not found").arg(url().host()));
            return;
        case QAbstractSocket::SocketTimeoutError:
            fail(TimeoutError, QStringLiteral("Socket operation timed out"));
            return;
        case QAbstractSocket::SslHandshakeFailedError:
            fail(SslHandshakeFailedError, m_socket->errorString());
            return;
        default:
            break;
        }
    }
    if (closedByPeer) {
        // What the connection still holds is read first; the reader's pace may leave some.
        m_peerClosed = true;
        if (!m_headDone) {
            readHead();
            if (isFinished())
                return;
            if (!m_headDone) {
                fail(RemoteHostClosedError, QStringLiteral("Connection closed"));
                return;
            }
        }
        pull();
        return;
    }
    fail(UnknownNetworkError, m_socket->errorString());
}

void DirectReply::complete()
{
    if (isFinished())
        return;
    // Kept only when the answer ended exactly where its framing says and nothing else came.
    const bool keep = !m_head.closes && m_head.delimited() && !m_peerClosed && m_in.isEmpty() && m_socket
                   && m_socket->bytesAvailable() == 0;
    release(keep);
    setFinished(true);
    emit readChannelFinished();
    emit finished();
}

void DirectReply::fail(NetworkError code, const QString &text)
{
    if (isFinished())
        return;
    if (m_constructing) {
        // The kept connection broke as the request went: the caller hears it once it listens.
        QMetaObject::invokeMethod(
            this, [this, code, text] { fail(code, text); }, Qt::QueuedConnection);
        return;
    }
    release(false);
    setError(code, text);
    setFinished(true);
    emit errorOccurred(code);
    emit finished();
}

void DirectReply::release(bool keep)
{
    m_requestWritten = false;
    ConnectionPool::letGo(m_pool, m_key, std::exchange(m_socket, nullptr), this, keep);
}

void DirectReply::abort()
{
    if (isFinished())
        return;
    m_buffer.clear();
    m_pos = 0;
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void DirectReply::close()
{
    abort();
    QNetworkReply::close();
}

qint64 DirectReply::bytesAvailable() const
{
    return buffered() + bodyOnSocket() + QNetworkReply::bytesAvailable();
}

void DirectReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    if (m_socket)
        m_socket->setReadBufferSize(size);
}

qint64 DirectReply::readData(char *data, qint64 maxSize)
{
    qint64 n = qMin(maxSize, buffered());
    if (n > 0) {
        memcpy(data, m_buffer.constData() + m_pos, size_t(n));
        m_pos += n;
        if (m_pos == m_buffer.size()) {
            m_buffer.resize(0);
            m_pos = 0;
        }
    }
    const qint64 direct = qMin(maxSize - n, bodyOnSocket());
    if (direct > 0) {
        const qint64 got = m_socket->read(data + n, direct);
        if (got > 0) {
            n += got;
            m_bodyIn += got;
        }
    }
    // The end of the body, or data the connection held back for room: the next step is due.
    if (m_socket
        && (m_socket->bytesAvailable() > 0 || !m_head.delimited()
            || (!m_head.chunked && m_bodyIn >= m_head.contentLength))) {
        if (m_inPull)
            m_pullDue = true; // pull() looks again once the reader returns
        else
            schedulePull();
    }
    if (n == 0 && isFinished())
        return -1;
    return n;
}

TransferNetworkManager::TransferNetworkManager(QObject *parent)
    : QNetworkAccessManager(parent)
    , m_pool(new ConnectionPool(this))
{ }

QNetworkReply *TransferNetworkManager::getDirect(const QNetworkRequest &request)
{
    return new DirectReply(m_pool, request, this);
}

QNetworkReply *TransferNetworkManager::createRequest(Operation op, const QNetworkRequest &request,
                                                     QIODevice *outgoingData)
{
    if (op == GetOperation && request.attribute(kDirect).toBool())
        return getDirect(request);
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}
