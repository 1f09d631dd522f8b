/*
 * Downloads a URL into a storage directory as a background task. downloadWork builds a fresh
 * Download for each run. Its run() checks the destination and then fetches up to eleven times,
 * following redirects, into a temporary file in the destination directory. fetch streams a 2xx
 * body into that file while reporting progress and honouring interrupts. keep renames the file to
 * its final name, and discard deletes it after a failure. Only plain http to loopback hosts is
 * fetched, and this is checked again at every hop.
 */
#include "server_core.h"
#include "task_work.h"

#include <QFile>
#include <QUrl>

#include <httplib.h>

#include <filesystem>
#include <memory>

namespace qovtest::detail {

namespace {

// The hop counter runs from 0 to 10, so there is one initial request plus at most ten redirects.
constexpr int kMaxRedirects = 10;

bool isLoopbackHost(const QString &host)
{
    // This is an exact textual match: "localhost" in any case, or one of the two literal
    // addresses, so any other 127.x address is refused.
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1")
        || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// What the answer to one request said before its body.
struct Answer
{
    int status = 0;
    QString reason;
    QString location;
    // -1 means the answer carried no Content-Length.
    qint64 length = -1;
};

QString fetchError(const Answer &answer)
{
    // An empty reason falls back to statusText, e.g. status 404 with reason "Not Found" gives
    // "failed to download: 404 Not Found".
    const QString reason = answer.reason.isEmpty() ? QString::fromLatin1(statusText(answer.status)) : answer.reason;
    return QStringLiteral("failed to download: %1 %2").arg(answer.status).arg(reason);
}

class Download
{
public:
    Download(ServerCore &core, QString url, QString dstDirAbs)
        : m_core(core)
        , m_url(std::move(url))
        , m_dstDirAbs(std::move(dstDirAbs))
    { }

    QString run(TaskRun &run)
    {
        run.setStatus(QStringLiteral("downloading"));
        const auto dst = m_core.storages.locate(m_dstDirAbs);
        if (!dst)
            return storageNotFound(m_dstDirAbs);
        if (const QString error = makeDir(m_core.storages, m_dstDirAbs); !error.isEmpty())
            return error;
        const QString target = dst->localPath + QLatin1Char('/') + downloadName(m_url);
        // The temporary file sits in the same directory as the target, so keep() renames within
        // one directory.
        m_temporary = dst->localPath + QLatin1Char('/') + uploadTemporaryName();

        QUrl url(m_url);
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            if (url.scheme() != QLatin1String("http")) {
                return url.scheme().isEmpty() ? QStringLiteral("unsupported protocol scheme \"\"")
                                              : QStringLiteral("unsupported protocol scheme \"%1\"").arg(url.scheme());
            }
            if (!isLoopbackHost(url.host()))
                return QStringLiteral("only loopback URLs are fetched by the test server");
            Answer answer;
            const QString error = fetch(run, url, answer);
            // A stopped or failed task discards the partial file and passes on the error text,
            // which may be empty.
            if (run.stopped() || run.failed() || !error.isEmpty()) {
                discard();
                return error;
            }
            // Location is resolved against the current URL, so a relative "/x" keeps host and
            // port; a 3xx without Location is reported as an error just below.
            if (answer.status >= 300 && answer.status < 400 && !answer.location.isEmpty()) {
                url = url.resolved(QUrl(answer.location));
                continue;
            }
            if (answer.status < 200 || answer.status >= 300)
                return fetchError(answer);
            return keep(target);
        }
        return QStringLiteral("stopped after %1 redirects").arg(kMaxRedirects);
    }

private:
    ServerCore &m_core;
    QString m_url;
    QString m_dstDirAbs;
    QString m_temporary;
    std::unique_ptr<QFile> m_file;

    QString fetch(TaskRun &run, const QUrl &url, Answer &answer)
    {
        // The client is shared so the interrupt callback can keep it alive and call stop() from
        // another thread while Get blocks; the callback is cleared once Get returns.
        auto client = std::make_shared<httplib::Client>(url.host().toStdString(), url.port(80));
        // The target below is already percent-encoded by QUrl, so httplib must not encode it a
        // second time.
        client->set_url_encode(false);
        client->set_connection_timeout(5);
        client->set_read_timeout(60);
        run.setInterrupt([client] { client->stop(); });
        QString writeError;
        qint64 received = 0;
        const std::string target =
            url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment).toStdString();
        const auto result = client->Get(
            target.empty() ? "/" : target, httplib::Headers{},
            [&](const httplib::Response &response) {
                answer.status = response.status;
                answer.reason = QString::fromStdString(response.reason);
                answer.location = QString::fromStdString(response.get_header_value("Location"));
                // Returning false aborts the transfer, so m_file is only created once a 2xx answer
                // has arrived.
                if (response.status < 200 || response.status >= 300)
                    return false; // a redirect or an error: its body is not the file
                if (response.has_header("Content-Length"))
                    answer.length = QByteArray::fromStdString(response.get_header_value("Content-Length")).toLongLong();
                m_file = std::make_unique<QFile>(m_temporary);
                if (!m_file->open(QIODevice::WriteOnly)) {
                    writeError = QStringLiteral("open %1: %2").arg(m_temporary, m_file->errorString().toLower());
                    return false;
                }
                // An unknown length reports a total of 0.
                run.setTotal(std::max<qint64>(0, answer.length));
                return run.advance(0);
            },
            [&](const char *data, size_t size) {
                if (m_file->write(data, qint64(size)) != qint64(size)) {
                    writeError = QStringLiteral("failed to write file: %1").arg(m_file->errorString().toLower());
                    return false;
                }
                received += qint64(size);
                return run.advance(qint64(size));
            });
        run.setInterrupt(nullptr);
        if (!writeError.isEmpty())
            return writeError;
        // Status 0 means no answer arrived, so httplib's error names the cause; any other non-2xx
        // answer returns an empty error and lets run() choose between redirect and failure.
        if (answer.status < 200 || answer.status >= 300)
            return answer.status == 0 ? QStringLiteral("failed to download: %1")
                                            .arg(QString::fromStdString(httplib::to_string(result.error())))
                                      : QString();
        // A failed result here means the transfer was cut; a declared length of 100 with 60 bytes
        // received is also unexpected EOF.
        if (!result || (answer.length >= 0 && received != answer.length))
            return QStringLiteral("failed to download: unexpected EOF");
        return {};
    }

    QString keep(const QString &target)
    {
        // Closing flushes QFile's buffered bytes before the file is renamed.
        m_file->close();
        const ListingChange change(m_core.listings);
        std::error_code ec;
        std::filesystem::rename(toFsPath(m_temporary), toFsPath(target), ec);
        if (ec) {
            discard();
            return osErrorText(ec);
        }
        return {};
    }

    void discard()
    {
        // This does nothing when no file was opened, e.g. after a redirect or an error status.
        if (m_file) {
            m_file->close();
            QFile::remove(m_temporary);
            m_file.reset();
        }
    }
};

} // namespace

QString downloadName(const QString &url)
{
    // FullyDecoded gives the last path segment with escapes undone, so ".../b%20c.txt" yields "b
    // c.txt"; a trailing slash gives an empty name and thus "download".
    const QString name = QUrl(url).fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("download");
    return name;
}

TaskWork downloadWork(ServerCore &core, const QString &url, const QString &dstDirAbs)
{
    // core is held by reference, so the ServerCore must outlive every run, while url and dstDirAbs
    // are copied into the closure.
    return [&core, url, dstDirAbs](TaskRun &run) {
        Download download(core, url, dstDirAbs);
        return download.run(run);
    };
}

} // namespace qovtest::detail
