/*
 * Relays a public loopback port to a cpp-httplib server on an internal loopback port, rewriting
 * each request stream through a HeaderEscaper on the way. start() binds httplib first, then the
 * public socket, then starts the accept thread. Each accepted client becomes a Connection with its
 * own upstream socket and two pump threads: requests carry client bytes through the escaper to
 * httplib, and responses copy httplib's bytes back. The accept thread and stop() share the
 * connection list under m_mutex; stop() shuts every socket down and joins all threads before it
 * stops httplib.
 */
#include "listener.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace qovtest::detail {

namespace {

// Idle keep-alive connections hold a worker each, so leave plenty.
constexpr int kWorkers = 96;
// A head still without its blank line after 64 KiB turns the escaper into a plain pass-through.
constexpr size_t kMaxHead = 64 * 1024;
// Each pump thread allocates one buffer of this size, so every relayed connection holds two.
constexpr size_t kBuffer = 256 * 1024;

void setNoDelay(int fd)
{
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// send() may write only part of the data, so this loops; MSG_NOSIGNAL turns a vanished peer into a
// false return instead of a SIGPIPE.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

int connectLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    setNoDelay(fd);
    return fd;
}

} // namespace

// Appends the new bytes to m_pending, then runs the state machine until a state needs more input.
// For example, with "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhel" the head is rewritten, Body
// gets 5 remaining, "hel" passes and leaves 2, and a later "lo" brings the state back to Head.
std::string HeaderEscaper::feed(const char *data, size_t size)
{
    m_pending.append(data, size);
    std::string out;
    for (;;) {
        switch (m_state) {
        case State::Raw:
            out += m_pending;
            m_pending.clear();
            return out;
        case State::Head: {
            const size_t end = m_pending.find("\r\n\r\n");
            // With no complete head yet, the bytes wait in m_pending; once Raw is set, every later
            // byte is forwarded unchanged.
            if (end == std::string::npos) {
                if (m_pending.size() > kMaxHead)
                    m_state = State::Raw; // not HTTP we understand: stop interfering
                else
                    return out;
                continue;
            }
            out += rewriteHead(m_pending.substr(0, end + 4));
            m_pending.erase(0, end + 4);
            continue;
        }
        case State::Body:
        case State::ChunkData: {
            if (m_pending.empty())
                return out;
            // Taking no more than m_remaining leaves a pipelined next request in m_pending for the
            // Head state.
            const size_t take = size_t(std::min<quint64>(m_remaining, m_pending.size()));
            out.append(m_pending, 0, take);
            m_pending.erase(0, take);
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = m_state == State::Body ? State::Head : State::ChunkSize;
            continue;
        }
        case State::ChunkSize: {
            const size_t end = m_pending.find("\r\n");
            if (end == std::string::npos)
                return out;
            const std::string line = m_pending.substr(0, end + 2);
            m_pending.erase(0, end + 2);
            out += line;
            // strtoull stops at the first non-hex character, so "1a;ext\r\n" gives 26, and 28
            // bytes then pass as chunk data plus CRLF.
            const quint64 chunk = std::strtoull(line.c_str(), nullptr, 16);
            if (chunk == 0) {
                m_state = State::Trailer;
            } else {
                m_remaining = chunk + 2; // the data and its CRLF
                m_state = State::ChunkData;
            }
            continue;
        }
        case State::Trailer: {
            const size_t end = m_pending.find("\r\n");
            if (end == std::string::npos)
                return out;
            const std::string line = m_pending.substr(0, end + 2);
            m_pending.erase(0, end + 2);
            out += line;
            if (line == "\r\n")
                m_state = State::Head;
            continue;
        }
        }
    }
}

// Splits the head on CRLF. The request line passes unchanged, and in each later line with a colon
// every '%' in the value becomes "%25", so "X: a%b" becomes "X: a%25b". The final empty piece
// re-emits the blank line that ends the head. Chunked framing takes precedence over
// Content-Length; a missing or zero length goes straight back to Head.
std::string HeaderEscaper::rewriteHead(const std::string &head)
{
    std::string out;
    bool chunked = false;
    quint64 length = 0;
    size_t start = 0;
    bool requestLine = true;
    while (start < head.size()) {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (!requestLine && colon != std::string::npos) {
            const std::string name = line.substr(0, colon);
            std::string value;
            for (char c : line.substr(colon + 1)) {
                if (c == '%')
                    value += "%25";
                else
                    value += c;
            }
            line = name + ':' + value;
            // The value has already been escaped, but escaping leaves digits and "chunked"
            // unchanged, so framing is detected correctly.
            const QByteArray lowerName = QByteArray::fromStdString(name).trimmed().toLower();
            const QByteArray lowerValue = QByteArray::fromStdString(value).trimmed().toLower();
            if (lowerName == "transfer-encoding" && lowerValue.contains("chunked"))
                chunked = true;
            else if (lowerName == "content-length")
                length = lowerValue.toULongLong();
        }
        requestLine = false;
        out += line;
        out += "\r\n";
    }
    if (chunked) {
        m_state = State::ChunkSize;
    } else if (length > 0) {
        m_state = State::Body;
        m_remaining = length;
    } else {
        m_state = State::Head;
    }
    return out;
}

// Each pump increments pumpsDone exactly once as it exits, so a value of 2 means both joins return
// at once.
struct Listener::Connection
{
    int client = -1;
    int upstream = -1;
    std::thread requests;
    std::thread responses;
    std::atomic<int> pumpsDone = 0;

    // shutdown rather than close keeps the descriptors valid while the other pump's recv wakes up
    // and returns; closing waits until both threads have been joined.
    void shutdownBoth()
    {
        shutdown(client, SHUT_RDWR);
        shutdown(upstream, SHUT_RDWR);
    }
};

Listener::~Listener()
{
    stop();
}

// Any earlier run is stopped first. httplib is bound before the public socket so that
// connectLoopback has a target. A port of 0 asks the kernel for a port, which getsockname then
// reports into m_port.
bool Listener::start(quint16 port, const Routes &routes)
{
    stop();
    m_stopping = false;

    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] {
        return new httplib::ThreadPool(kWorkers);
    };
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(m_keepAliveRequests);
    server->set_keep_alive_timeout(30); // stop() no longer waits for it: the relay ends connections
    server->set_read_timeout(60);
    server->set_write_timeout(60);
    routes(*server);
    m_internalPort = server->bind_to_any_port("127.0.0.1");
    if (m_internalPort <= 0)
        return false;

    // SO_REUSEADDR lets a restart bind a port that still has connections in TIME_WAIT.
    m_listenFd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(m_listenFd, 128) != 0
        || getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);

    httplib::Server *raw = server.get();
    // If listen_after_bind returns without ever running, the wait loop below sees ended and stops
    // spinning.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    m_serverThread = std::thread([raw, ended] {
        raw->listen_after_bind();
        *ended = true;
    });
    // httplib's stop() does nothing until its accept loop runs.
    while (!raw->is_running() && !*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server = std::move(server);
    // The accept thread starts only after m_server is set, because stop() relies on it being set.
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void Listener::acceptLoop()
{
    for (;;) {
        const int client = accept(m_listenFd, nullptr, nullptr);
        // The flag is checked after accept() returns, so a client accepted while stopping is
        // closed instead of relayed.
        if (m_stopping) {
            if (client >= 0)
                close(client);
            return;
        }
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        ++m_accepted;
        // Finished connections are released only here, when the next client arrives, or in stop().
        reapFinished();
        setNoDelay(client);
        const int upstream = connectLoopback(m_internalPort);
        if (upstream < 0) {
            close(client);
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->client = client;
        connection->upstream = upstream;
        // The threads take a raw pointer; the shared_ptr in m_connections keeps the Connection
        // alive until after both threads are joined.
        Connection *c = connection.get();
        connection->requests = std::thread([c] {
            HeaderEscaper escaper;
            std::string buffer(kBuffer, '\0');
            for (;;) {
                const ssize_t n = recv(c->client, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    break;
                const std::string out = escaper.feed(buffer.data(), size_t(n));
                if (!sendAll(c->upstream, out.data(), out.size()))
                    break;
            }
            // No more requests; the response in flight still gets through.
            shutdown(c->upstream, SHUT_WR);
            ++c->pumpsDone;
        });
        connection->responses = std::thread([c] {
            std::string buffer(kBuffer, '\0');
            for (;;) {
                const ssize_t n = recv(c->upstream, buffer.data(), buffer.size(), 0);
                if (n <= 0 || !sendAll(c->client, buffer.data(), size_t(n)))
                    break;
            }
            // httplib closed (a finished or cut answer) or the client left: end both sides.
            c->shutdownBoth();
            ++c->pumpsDone;
        });
        std::lock_guard lock(m_mutex);
        m_connections.push_back(std::move(connection));
    }
}

void Listener::reapFinished()
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        Connection &c = **it;
        if (c.pumpsDone < 2) {
            ++it;
            continue;
        }
        c.requests.join();
        c.responses.join();
        close(c.client);
        close(c.upstream);
        it = m_connections.erase(it);
    }
}

// Does nothing unless start() got as far as the public socket. m_stopping is set before the
// shutdown that wakes accept(). Relayed connections are ended before httplib is stopped, so its
// workers see closed sockets instead of waiting out keep-alive.
void Listener::stop()
{
    if (m_listenFd < 0)
        return;
    m_stopping = true;
    shutdown(m_listenFd, SHUT_RDWR); // wakes accept()
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    close(m_listenFd);
    m_listenFd = -1;
    {
        std::lock_guard lock(m_mutex);
        // Every connection is shut down before any join, so all pumps unblock together rather than
        // one at a time.
        for (const auto &connection : m_connections)
            connection->shutdownBoth();
        for (const auto &connection : m_connections) {
            connection->requests.join();
            connection->responses.join();
            close(connection->client);
            close(connection->upstream);
        }
        m_connections.clear();
    }
    m_server->stop();
    if (m_serverThread.joinable())
        m_serverThread.join();
    m_server.reset();
}

} // namespace qovtest::detail
