#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>

/// A failed connection in the user's words; the system's own (English) text stays the detail.
namespace TransportWords {

QString of(QNetworkReply::NetworkError code);
QString of(QAbstractSocket::SocketError code);

} // namespace TransportWords
