#include "net/file_upload.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "net/cancel_token.h"
#include "net/multipart_upload.h"
#include "net/transfer_client.h"
#include "utils/remote_paths.h"
#include "utils/uri_component.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

QString kUploadStallMessage()
{
    return QCoreApplication::translate("FileUpload", "上传停滞超过 90 秒，已中断");
}

constexpr char kUploadTag[] = "UPTRACE";

/// A file that reports how far the request body has been taken each time a chunk is. A body
/// sent again (a kept connection found closed) starts over from where it is sought back to.
/// Opened unbuffered, so that what is taken is what is read.
class ProgressFile final : public QFile
{
public:
    ProgressFile(const QString &path, std::function<void(qint64)> onTaken)
        : QFile(path)
        , m_onTaken(std::move(onTaken))
    { }

    bool seek(qint64 offset) override
    {
        const bool sought = QFile::seek(offset);
        if (sought)
            m_taken = offset;
        return sought;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 read = QFile::readData(data, maxSize);
        if (read > 0) {
            m_taken += read;
            m_onTaken(m_taken);
        }
        return read;
    }

private:
    std::function<void(qint64)> m_onTaken;
    qint64 m_taken = 0;
};

} // namespace

QCoro::Task<HttpResult> FileUpload::putBody(HttpClient *client, QUrl url, FilePut::Headers headers, QIODevice *file,
                                            qint64 total, ReplyLimits limits, RateLimit *pace)
{
    FilePutPtr put;
    try {
        put = client->startFilePut(url, std::move(headers), file, total, limits);
        put->setPace(pace); // before the first byte: the connection is made from the event loop
    } catch (...) {
        delete file;
        throw;
    }
    file->setParent(put.get());
    co_await qCoro(put.get(), &FilePut::finished);
    if (put->answered())
        co_return HttpResult{put->status(), put->body(), put->reason(), put->header("Retry-After")};
    const bool bodyOut = put->bodyBytesSent() >= total;
    if (put->expired() == ReplyWatch::Expired::Stall && !bodyOut)
        throw AlistApiException(kUploadStallMessage());
    if (!bodyOut)
        CrashLog::write(kUploadTag, QStringLiteral("7 写请求体异常: TransportError"));
    throw TransportError(put->errorWords(), put->errorString());
}

FileUpload::FileUpload(AlistApi &api, Request request)
    : m_api(api)
    , m_request(std::move(request))
{ }

FilePut::Headers FileUpload::headers(const QString &target) const
{
    // The file keeps its time on the server, and a lost answer can be told from an older file.
    const qint64 modifiedMs = QFileInfo(m_request.localPath).lastModified().toMSecsSinceEpoch();
    FilePut::Headers headers{
        {"Content-Type", "application/octet-stream"},
        {"Authorization", m_api.token().value_or(QString()).toUtf8()},
        {"File-Path", encodeUriComponent(target).toLatin1()},
        {"As-Task", "false"},
        // Servers replace what the folder holds unless told not to.
        {"Overwrite", m_request.overwrite ? "true" : "false"},
        {"Last-Modified", QByteArray::number(modifiedMs)},
    };
    // A folder's password guards uploads into it as well. Header text ends at a line break, so
    // a password holding one is not sent at all: the server then refuses in its own words.
    const QString password = m_api.passwords().forPath(m_request.remoteDir);
    if (!password.isEmpty() && !password.contains(u'\r') && !password.contains(u'\n'))
        headers.push_back({"Password", password.toUtf8()});
    return headers;
}

QCoro::Task<bool> FileUpload::run()
{
    const QString &localPath = m_request.localPath;
    CrashLog::write(kUploadTag, QStringLiteral("1 开始 localPath=") + localPath);
    if (!QFileInfo(localPath).isFile())
        throw AlistApiException(QCoreApplication::translate("FileUpload", "文件不存在：%1").arg(localPath));
    const qint64 total = QFileInfo(localPath).size();
    const QString &remoteDir = m_request.remoteDir;
    const QString target = RemotePaths::child(remoteDir.isEmpty() ? QStringLiteral("/") : remoteDir, m_request.name);
    // Where the server takes uploads in pieces, a large file goes that way: a cut costs one
    // piece, and the next run goes on from what the server holds.
    const qint64 chunk = m_api.facts().multipartChunk;
    if (chunk > 0 && total > chunk) {
        MultipartUpload upload(m_api, MultipartUpload::Request{localPath, target, m_request.name, total, chunk,
                                                               headers(target), m_request.onProgress,
                                                               m_request.cancelToken, m_request.overwrite});
        co_return co_await upload.run();
    }
    CrashLog::write(kUploadTag, QStringLiteral("2 路径就绪 total=%1").arg(total));

    TransferClient client(m_request.cancelToken, m_api.transferLimits.connect);
    client->setCertificatePin(m_api.config().certificateSha256);
    auto sent = std::make_shared<qint64>(0);
    auto bodyLogged = std::make_shared<bool>(false);
    const auto finish = [&client] {
        client.closeOwn();
        CrashLog::write(kUploadTag, QStringLiteral("10 结束"));
    };
    const QUrl url(m_api.config().baseUrl + QStringLiteral("/api/fs/put"));
    if (m_request.cancelToken && m_request.cancelToken->closed()) {
        CrashLog::write(kUploadTag, QStringLiteral("6.1 token 已关闭，提前退出"));
        finish();
        co_return false;
    }
    CrashLog::write(kUploadTag, QStringLiteral("6 即将写请求体"));

    const auto logBodyDone = [sent, bodyLogged] {
        if (!*bodyLogged) {
            *bodyLogged = true;
            CrashLog::write(kUploadTag, QStringLiteral("7 写请求体完成 sent=%1").arg(*sent));
        }
    };
    // Owned by the request: Qt reads it until the reply is gone, which an abort only schedules.
    auto *file =
        new ProgressFile(localPath, [sent, total, onProgress = m_request.onProgress, logBodyDone](qint64 taken) {
            *sent = taken;
            if (onProgress)
                onProgress(*sent, total);
            if (*sent >= total)
                logBodyDone();
        });
    try {
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            const QString reason = file->errorString();
            delete file;
            throw AlistApiException(QCoreApplication::translate("FileUpload", "无法读取文件：%1").arg(reason));
        }
        ReplyLimits limits = m_api.transferLimits;
        limits.connect = client->connectTimeout();
        limits.headers = m_api.uploadAnswerWait(total);
        if (total == 0)
            logBodyDone();
        const HttpResult answer =
            co_await putBody(client.get(), url, headers(target), file, total, limits, &m_api.pace.upload);
        CrashLog::write(kUploadTag, QStringLiteral("8 收到响应 %1").arg(answer.status));
        const bool done = judge(answer, target);
        finish();
        co_return done;
    } catch (...) {
        finish();
        throw;
    }
}

bool FileUpload::judge(const HttpResult &answer, const QString &target) const
{
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    // A refused token, whether the server says so in its JSON or with a bare 401, is renewed
    // and the upload sent again.
    if ((document.isObject() && SessionRenewal::isTokenRefusal(document.object()))
        || (answer.status == 401 && m_api.renewable()))
        throw TokenRefused(document.object().value(QStringLiteral("message")).toString());
    if (answer.status != 200 && answer.status != 201)
        throw transferRefusal(true, answer);
    if (!document.isObject()) {
        RefusalFacts facts = TransferRefusal::facts(true, answer.status, answer.reason, answer.body);
        facts.notJson = true;
        throw RefusedTransfer(TransferRefusal::judge(facts));
    }
    const QJsonValue code = document.object().value(QStringLiteral("code"));
    CrashLog::write(kUploadTag,
                    QStringLiteral("9 解析完成 code=%1")
                        .arg(code.isDouble() ? QString::number(code.toInteger()) : code.toVariant().toString()));
    const QString message = document.object().value(QStringLiteral("message")).toString();
    if (!m_request.overwrite && code.isDouble() && code.toInteger() == 403
        && message.contains(QLatin1String("exists"))) {
        CrashLog::write(QStringLiteral("UP"), QStringLiteral("服务器拒绝替换 %1：%2").arg(target, message));
        throw NameTakenError(QCoreApplication::translate("FileUpload", "“%1” 已存在，未替换").arg(m_request.name));
    }
    if (code.isDouble() && code.toDouble() == 200)
        return true;
    throw transferRefusal(true, answer); // the server's own refusal, in its words
}
