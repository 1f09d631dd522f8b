#include "net/file_put.h"

#include "net/connection_pool.h"
#include "net/transport_words.h"
#include "net/wire_limits.h"

#include <QAbstractSocket>
#include <QIODevice>

#include <utility>

namespace {

/// What the connection may hold unsent: enough to keep the link busy between two wake-ups.
constexpr qint64 kBuffered = 2 * 1024 * 1024;
constexpr qint64 kReadSize = 512 * 1024;

} // namespace

FilePut::FilePut(QUrl url, Headers headers, QIODevice *body, qint64 size, ReplyLimits limits, ConnectionPool *pool,
                 QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_bodyDevice(body)
    , m_size(size)
    , m_limits(limits)
    , m_pool(pool)
    , m_key(ConnectionPool::keyOf(m_url))
    , m_timer([this](Expired limit) { fail(ReplyWatch::text(limit), limit); })
{ }

FilePut::~FilePut()
{
    release(false);
}

void FilePut::start()
{
    const bool tls = m_url.scheme() == u"https";
    if (!m_url.isValid() || (!tls && m_url.scheme() != u"http") || m_url.host().isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { fail(tr("无效的服务器地址")); }, Qt::QueuedConnection);
        return;
    }
    m_bodyStart = m_bodyDevice ? m_bodyDevice->pos() : 0;
    m_phase = Phase::Connecting;
    m_timer.arm(Expired::Connect, m_limits.connect);
    if (QAbstractSocket *kept = m_pool ? m_pool->take(m_key) : nullptr) {
        m_reused = true;
        attach(kept);
        // Sent from the event loop: finished() never comes from inside start().
        QMetaObject::invokeMethod(this, &FilePut::sendHead, Qt::QueuedConnection);
        return;
    }
    connectNew();
}

void FilePut::setPace(RateLimit *pace)
{
    m_pace = pace;
    m_sharing = pace ? std::make_unique<RateLimit::Mover>(pace) : nullptr;
}

void FilePut::connectNew()
{
    m_reused = false;
    QString whyNot;
    QAbstractSocket *socket = newHttpSocket(
        m_url, this, [this] { sendHead(); }, &whyNot, m_certificatePin);
    if (!socket) {
        QMetaObject::invokeMethod(
            this, [this, whyNot] { fail(whyNot); }, Qt::QueuedConnection);
        return;
    }
    attach(socket);
    connectHttpSocket(socket, m_url);
}

void FilePut::attach(QAbstractSocket *socket)
{
    m_socket = socket;
    socket->setParent(this);
    connect(socket, &QAbstractSocket::bytesWritten, this, [this](qint64 written) {
        m_sent += written;
        m_timer.progress();
        pump();
    });
    connect(socket, &QAbstractSocket::readyRead, this, &FilePut::readAnswer);
    connect(socket, &QAbstractSocket::errorOccurred, this, &FilePut::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &FilePut::closedByPeer);
}

void FilePut::onSocketError(QAbstractSocket::SocketError error)
{
    if (m_finished)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        closedByPeer();
        return;
    }
    // A reset right after an early refusal: what arrived before it is the answer.
    if (m_socket->bytesAvailable() > 0)
        readAnswer();
    if (m_finished)
        return;
    if (error == QAbstractSocket::ConnectionRefusedError || !retryFresh()) {
        m_socketError = error;
        fail(m_socket->errorString());
    }
}

bool FilePut::retryFresh()
{
    if (!m_reused || m_retried || m_headParsed || !m_in.isEmpty() || !m_bodyDevice || !m_bodyDevice->seek(m_bodyStart))
        return false;
    m_retried = true;
    release(false);
    m_read = 0;
    m_sent = 0;
    m_phase = Phase::Connecting;
    m_timer.arm(Expired::Connect, m_limits.connect);
    connectNew();
    return true;
}

void FilePut::release(bool keep)
{
    ConnectionPool::letGo(m_pool, m_key, std::exchange(m_socket, nullptr), this, keep);
}

void FilePut::abort()
{
    if (!m_finished)
        fail(TransportWords::of(QNetworkReply::OperationCanceledError));
}

void FilePut::sendHead()
{
    if (m_phase != Phase::Connecting || !m_socket)
        return;
    QByteArray head = httpRequestStart("PUT", m_url);
    for (const auto &[name, value] : std::as_const(m_headers))
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(m_size) + "\r\n";
    // Without a pool to keep it, the connection ends with the answer.
    head += m_pool ? "\r\n" : "Connection: close\r\n\r\n";
    m_socket->write(head);
    m_sent = -head.size(); // the head's bytes are counted out before the body's
    m_phase = Phase::Sending;
    m_timer.progress();
    m_timer.arm(Expired::Stall, m_limits.stall);
    pump();
}

void FilePut::pump()
{
    if (m_phase != Phase::Sending)
        return;
    while (m_read < m_size && m_socket->bytesToWrite() < kBuffered) {
        if (!m_bodyDevice) {
            fail(tr("无法读取文件"));
            return;
        }
        const qint64 allowed =
            m_pace ? m_pace->take(qMin(kReadSize, m_size - m_read)) : qMin(kReadSize, m_size - m_read);
        if (allowed <= 0) {
            // The speed limit: back when the bucket holds a share again.
            m_pace->comeBack(m_paceQueued, this, [this] { pump(); });
            return;
        }
        QByteArray chunk(allowed, Qt::Uninitialized);
        const qint64 read = m_bodyDevice->read(chunk.data(), chunk.size());
        if (read <= 0) {
            // The file shrank or became unreadable: the server must not get a short body.
            fail(tr("无法读取文件：%1").arg(m_bodyDevice->errorString()));
            return;
        }
        chunk.truncate(read);
        m_read += read;
        m_socket->write(chunk);
        if (m_finished || m_phase != Phase::Sending)
            return; // ended, or begun again on a fresh connection
    }
    if (m_read >= m_size && m_socket->bytesToWrite() == 0) {
        m_phase = Phase::Waiting;
        m_timer.arm(Expired::Headers, m_limits.headers);
    }
}

void FilePut::readAnswer()
{
    if (m_finished)
        return;
    m_in += m_socket->readAll();
    m_timer.progress();
    if (!m_headParsed) {
        switch (HttpHead::take(m_in, m_head)) {
        case HttpHead::Take::Incomplete:
            return;
        case HttpHead::Take::Invalid:
            fail(tr("服务器的响应无效"));
            return;
        case HttpHead::Take::Done:
            break;
        }
        m_headParsed = true;
        // An answer before the whole body (a refusal) ends the sending.
        m_phase = Phase::Reading;
        m_timer.arm(Expired::Stall, m_limits.stall);
    }
    if (m_head.chunked) {
        if (!m_chunks.decode(m_in, m_body)) {
            fail(tr("服务器的响应无效"));
            return;
        }
    } else {
        m_body += m_in;
        m_in.clear();
    }
    const qint64 cap = m_limits.maxBody > 0 ? m_limits.maxBody : WireLimits::kMaxUploadAnswer;
    if (m_body.size() > cap) {
        fail(ReplyWatch::text(Expired::TooLarge), Expired::TooLarge);
        return;
    }
    if (m_head.contentLength >= 0 && m_body.size() >= m_head.contentLength) {
        m_body.truncate(m_head.contentLength);
        finish();
    } else if (m_head.chunked && m_chunks.done()) {
        finish();
    }
}

QString FilePut::errorWords() const
{
    // The socket's own texts are the system's; ours are the user's words already.
    return m_socketError ? TransportWords::of(*m_socketError) : m_error;
}

QByteArray FilePut::header(const QByteArray &name) const
{
    for (const auto &[key, value] : m_head.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void FilePut::closedByPeer()
{
    if (m_finished)
        return;
    if (m_socket->bytesAvailable() > 0)
        readAnswer();
    if (m_finished)
        return;
    if (m_headParsed && !m_head.delimited()) {
        finish(); // an answer without a length ends with the connection
        return;
    }
    if (retryFresh())
        return;
    if (!m_headParsed)
        m_socketError = QAbstractSocket::RemoteHostClosedError;
    fail(m_headParsed ? tr("服务器的响应不完整") : m_socket->errorString());
}

void FilePut::fail(const QString &reason, Expired expired)
{
    if (m_finished)
        return;
    m_error = reason.isEmpty() ? tr("连接已断开") : reason;
    m_expired = expired;
    finish();
}

void FilePut::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_sharing.reset();
    // A refusal sent early and the connection reset right after it (a proxy's body limit, say)
    // is still the server's answer.
    m_answered = m_headParsed && (m_error.isEmpty() || m_head.status >= 400);
    m_phase = Phase::Done;
    m_timer.stop();
    // Kept only after the whole body went and the answer ended exactly where its framing says,
    // with nothing else on the line.
    const bool whole = m_read == m_size && m_sent == m_size && m_socket && m_socket->bytesToWrite() == 0;
    const bool keep = m_error.isEmpty() && whole && m_head.delimited() && !m_head.closes && m_in.isEmpty()
                   && m_socket->bytesAvailable() == 0 && m_socket->state() == QAbstractSocket::ConnectedState;
    release(keep);
    emit finished();
}
