#include "api_common.h"
#include "handlers.h"
#include "wire_format.h"

#include <QDateTime>
#include <QFile>

#include <filesystem>

namespace qovtest::detail {

StoreResult storeUpload(Exchange &ex, const QString &absPath, qint64 mtimeMillis)
{
    const QString dir = parentPath(absPath);
    const QString name = baseName(absPath);
    const auto location = ex.core.storages.locate(dir);
    if (!location || absPath == QLatin1String("/"))
        return {QStringLiteral("failed get storage: ") + storageNotFoundReason(dir), true};
    const ListingChange change(ex.core.listings);
    const QString dirError = makeDir(ex.core.storages, dir);
    if (!dirError.isEmpty())
        return {QStringLiteral("failed to make dir [%1]: %2").arg(location->actualPath, dirError), false};
    const QString target = location->localPath + QLatin1Char('/') + name;
    if (const auto existing = statEntry(target); existing && existing->isDir)
        return {QStringLiteral("open %1: is a directory").arg(target), false};

    // Over an existing file the Local driver writes in place (os.Create truncates it) and
    // removes it when the upload breaks: the old version is gone either way. A new file is
    // written beside the target and renamed at the end, so a broken upload never leaves a half
    // file under the real name. The body never sits in memory.
    const bool inPlace = statEntry(target).has_value();
    const QString written = inPlace ? target : location->localPath + QLatin1Char('/') + uploadTemporaryName();
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {QStringLiteral("open %1: %2").arg(target, file.errorString().toLower()), false};
    const bool received =
        ex.readBody([&](const char *data, size_t size) { return file.write(data, qint64(size)) == qint64(size); });
    file.close();
    if (!received) {
        QFile::remove(written);
        return {QStringLiteral("failed to write file: unexpected EOF"), false};
    }
    setModifiedTime(written, mtimeMillis > 0 ? mtimeMillis : QDateTime::currentMSecsSinceEpoch());
    if (inPlace)
        return {};
    std::error_code ec;
    std::filesystem::rename(toFsPath(written), toFsPath(target), ec);
    if (ec) {
        QFile::remove(written);
        return {osErrorText(ec), false};
    }
    return {};
}

std::optional<QString> uploadTarget(Exchange &ex, const User &user)
{
    QString escapeError;
    const auto filePath = wire::pathUnescape(ex.header("File-Path"), &escapeError);
    if (!filePath) {
        ex.replyError(400, escapeError);
        return std::nullopt;
    }
    const auto path = joinUserPath(ex, user, *filePath);
    if (!path)
        return std::nullopt;
    // AList's FsUp also asks for the folder password (a "Password" header); OpenList stopped
    // asking.
    const bool allowed = user.can(perm::kWrite)
                      && (ex.core.isOpenList()
                          || canAccess(user, ex.core.metas.nearest(parentPath(*path)), *path,
                                       QString::fromUtf8(ex.header("Password"))));
    if (!allowed) {
        ex.replyError(403, QStringLiteral("permission denied"));
        return std::nullopt;
    }
    return path;
}

void handleFsPut(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto path = uploadTarget(ex, *user);
    if (!path)
        return;
    if (ex.header("Overwrite") == "false" && getObj(ex.core.storages, *path).value) {
        ex.replyError(403, QStringLiteral("file exists"));
        return;
    }
    if (!ex.core.isOpenList()) {
        // AList parses the header text itself, so a chunked body has no size and is refused.
        const QByteArray length = ex.header("Content-Length");
        bool ok = false;
        length.toLongLong(&ok);
        if (!ok) {
            ex.replyError(
                400, QStringLiteral("strconv.ParseInt: parsing \"%1\": invalid syntax").arg(QString::fromUtf8(length)));
            return;
        }
    }
    bool timeOk = false;
    const qint64 mtime = ex.header("Last-Modified").toLongLong(&timeOk);

    const StoreResult stored = storeUpload(ex, *path, timeOk ? mtime : 0);
    if (!stored.error.isEmpty()) {
        ex.replyError(500, stored.error);
        return;
    }
    if (ex.header("As-Task") == "true") {
        // The body is stored before the reply, so the task is reported done.
        const auto location = ex.core.storages.locate(parentPath(*path));
        const QString name = QStringLiteral("upload %1 to [%2](%3)")
                                 .arg(baseName(*path), location->storage.mountPath, location->actualPath);
        const auto size = statEntry(location->localPath + QLatin1Char('/') + baseName(*path));
        const TaskInfo task = ex.core.tasks.addFinished(TaskKind::Upload, name, *user, size ? size->size : 0);
        ex.replyData(QJsonObject{{"task", taskInfoJson(ex.core.profile, task)}});
        return;
    }
    ex.replyData();
}

} // namespace qovtest::detail
