#include "net/network_session.h"

#include "net/direct_reply.h"
#include "net/reply_watch.h"

#include <QNetworkAccessManager>

NetworkSession::~NetworkSession() = default;

std::shared_ptr<QNetworkAccessManager> NetworkSession::acquire()
{
    // The session's own reference is one of the counted.
    for (const auto &manager : std::as_const(m_managers)) {
        if (manager.use_count() - 1 < kClientsPerManager)
            return manager;
    }
    // Deleted later: a coroutine may be resuming inside one of its replies when the last
    // holder lets go.
    std::shared_ptr<QNetworkAccessManager> manager(new TransferNetworkManager, DeleteLater());
    m_managers.append(manager);
    return manager;
}
