#pragma once

#include "net/http_client.h"
#include "net/transfer_refusal.h"

#include <chrono>
#include <memory>

class CancelToken;

/// The client a transfer goes over: its cancel token's (the connections of its queue), or one
/// of its own, closed when the transfer ends, when the token has none open.
class TransferClient final
{
    Q_DISABLE_COPY_MOVE(TransferClient)

public:
    TransferClient(CancelToken *token, std::chrono::milliseconds connectTimeout);
    ~TransferClient() { closeOwn(); }

    HttpClient *operator->() const { return m_client; }
    HttpClient *get() const { return m_client; }
    void closeOwn();

private:
    std::unique_ptr<HttpClient> m_own;
    HttpClient *m_client = nullptr;
};

/// A refused transfer's error: what its reply said, judged, and logged with the server's own
/// words.
RefusedTransfer transferRefusal(bool upload, const HttpResult &answer);
