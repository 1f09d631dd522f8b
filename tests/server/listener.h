#pragma once

#include <QtGlobal>

#include <httplib.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qovtest::detail {

/// Rewrites the request stream of one connection for httplib: cpp-httplib 0.11.4 percent-decodes
/// every header value it reads, which would turn a File-Path of "a%25.txt" into "a%.txt" before
/// the handler sees it. Escaping each '%' in header values as "%25" makes that decoding give
/// back exactly what the client sent. Request lines and bodies pass through untouched.
class HeaderEscaper
{
public:
    /// The bytes to forward for the next piece of the client's stream.
    std::string feed(const char *data, size_t size);

private:
    enum class State { Head, Body, ChunkSize, ChunkData, Trailer, Raw };

    std::string rewriteHead(const std::string &head);

    State m_state = State::Head;
    std::string m_pending;
    quint64 m_remaining = 0;
};

/// A port on 127.0.0.1 served by a cpp-httplib server. The public socket is ours: each accepted
/// connection is relayed to httplib on an internal loopback port through a HeaderEscaper. Owning
/// the connections also lets stop() end them at once, as a process exit would, instead of
/// waiting out httplib's keep-alive timeout.
class Listener
{
public:
    using Routes = std::function<void(httplib::Server &)>;

    ~Listener();
    bool start(quint16 port, const Routes &routes);
    void stop();
    quint16 port() const { return m_port; }
    /// Requests one connection may carry before the server closes it; from the next start().
    void setKeepAliveRequests(int requests) { m_keepAliveRequests = requests; }
    /// Connections accepted since the listener was made.
    int accepted() const { return m_accepted.load(); }

private:
    struct Connection;

    void acceptLoop();
    void reapFinished();

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_serverThread;
    int m_internalPort = 0;
    int m_listenFd = -1;
    std::thread m_acceptThread;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_accepted = 0;
    int m_keepAliveRequests = 1000;
    std::mutex m_mutex;
    std::list<std::shared_ptr<Connection>> m_connections;
};

} // namespace qovtest::detail
