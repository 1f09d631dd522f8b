#include "services/http_client.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>

HttpClient::HttpClient(std::chrono::milliseconds connectTimeout, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager)
    , m_connectTimeout(connectTimeout)
{}

HttpClient::~HttpClient()
{
    // A coroutine may be resuming inside one of the manager's replies right now.
    if (m_manager)
        m_manager->deleteLater();
}

void HttpClient::close(bool force)
{
    if (force && m_manager) {
        // Aborting emits finished() synchronously and resumed coroutines may delete replies.
        QList<QPointer<QNetworkReply>> inFlight;
        for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>())
            inFlight.append(reply);
        for (const QPointer<QNetworkReply> &reply : inFlight) {
            if (reply && reply->isRunning())
                reply->abort();
        }
        m_manager->clearConnectionCache();
    }
    if (!m_closed) {
        m_closed = true;
        emit closed();
    }
}
