#pragma once

#include "net/connection_pool.h"
#include "net/http_wire.h"

#include <QMultiHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

class QAbstractSocket;

/// A GET whose answer this thread reads straight off a kept connection. Qt's own replies move
/// every answer through its network thread with a dozen queued signals and several copies;
/// for a queue of many small files that work, not the network, sets the pace. This reply keeps
/// QNetworkReply's contract for what the downloads use: the status and headers with
/// metaDataChanged(), the body through readyRead() and read() within the read buffer size,
/// socketStartedConnecting() and requestSent() for the time limits, abort() that finishes at
/// once, and the network errors. Redirects are the caller's; the request's raw headers are sent
/// as they are.
class DirectReply final : public QNetworkReply
{
    Q_OBJECT

public:
    DirectReply(ConnectionPool *pool, const QNetworkRequest &request, QObject *parent);
    ~DirectReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override;

    /// The request is on its way: on a kept connection it is written as the reply is made, before
    /// anyone could see requestSent().
    bool requestWritten() const { return m_requestWritten; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void start();
    bool usableTarget() const;
    bool takeKeptConnection();
    void connectNew();
    void attach(QAbstractSocket *socket);
    void sendRequest();
    void onReadyRead();
    void onSocketError();
    void readHead();
    void takeHead();
    void pull();
    void schedulePull();
    void complete();
    void fail(NetworkError code, const QString &text);
    void release(bool keep);
    qint64 buffered() const { return m_buffer.size() - m_pos; }
    /// Body bytes of a plain (not chunked) answer still in the connection's buffer.
    qint64 bodyOnSocket() const;

    QPointer<ConnectionPool> m_pool;
    QString m_key;
    QAbstractSocket *m_socket = nullptr;
    bool m_constructing = true; ///< a failure now is told from the event loop: no one listens yet
    bool m_requestWritten = false;
    bool m_reused = false;
    bool m_retried = false;
    bool m_answerStarted = false;
    bool m_peerClosed = false;
    bool m_pullQueued = false;
    bool m_inPull = false; ///< readyRead() is being emitted by pull(), which looks again after it
    bool m_pullDue = false; ///< a read during that emission left a next step due
    bool m_unannounced = false; ///< body bytes came with the head and readyRead() is due
    QByteArray m_in; ///< bytes off the connection not yet parsed (the head, chunk framing)
    QByteArray m_buffer; ///< body bytes already off the connection, from m_pos on
    qsizetype m_pos = 0;
    HttpHead m_head;
    bool m_headDone = false;
    ChunkedBody m_chunks;
    qint64 m_bodyIn = 0; ///< body bytes taken off the connection (into the buffer or read)
};

/// The network manager of transfers: a request with the `kDirect` attribute set (a GET) is a
/// DirectReply on this manager's kept connections; every other request is Qt's own.
class TransferNetworkManager final : public QNetworkAccessManager
{
    Q_OBJECT

public:
    static constexpr auto kDirect = QNetworkRequest::Attribute(QNetworkRequest::User + 17);

    explicit TransferNetworkManager(QObject *parent = nullptr);

    /// A GET on the kept connections, made here rather than through get(): Qt's bookkeeping
    /// there connects signals by name for every reply, which costs more than the reply itself.
    /// Such a reply has no manager() and does not show in the manager's finished().
    QNetworkReply *getDirect(const QNetworkRequest &request);
    /// The kept connections, which large uploads share.
    ConnectionPool *pool() const { return m_pool; }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    ConnectionPool *m_pool;
};
