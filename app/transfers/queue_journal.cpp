/*
 * Reads and writes a queue's journal as compact JSON: one object with version, server, user and a
 * tasks array, where taskObject writes each task and taskFrom reads it back. save encodes the
 * tasks and replaces the file whole. load reads the file, and a file that fails decode's checks is
 * renamed aside and logged rather than stopping the start. Finished tasks are cut to the
 * kFinishedKept newest by finishedAt, while the output keeps the queue's own order.
 */
#include "transfers/queue_journal.h"

#include "logging/crash_log.h"
#include "utils/replaced_file.h"
#include "utils/local_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <optional>

namespace QueueJournal {

namespace {

// A journal with any other version counts as damaged in decode; it is not converted.
constexpr int kVersion = 1;
/// A journal larger than this is not one of ours.
constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

// Tries each state's stored name in turn; an unknown name gives nullopt, which makes taskFrom drop
// the task.
std::optional<TransferState> stateFrom(const QString &name)
{
    for (const TransferState state : {TransferState::Waiting, TransferState::Transferring, TransferState::Paused,
                                      TransferState::Success, TransferState::Failed, TransferState::Canceled}) {
        if (stateName(state) == name)
            return state;
    }
    return std::nullopt;
}

QJsonObject taskObject(const TransferTask &task)
{
    QJsonObject o{{QStringLiteral("id"), task.id},
                  {QStringLiteral("kind"), kindName(task.kind)},
                  {QStringLiteral("state"), stateName(task.state)},
                  {QStringLiteral("name"), task.name},
                  {QStringLiteral("source"), task.sourcePath},
                  {QStringLiteral("target"), task.targetDir},
                  {QStringLiteral("size"), task.size},
                  {QStringLiteral("transferred"), task.transferred}};
    // Optional fields are written only when set, so taskFrom's defaults (no error, false flags,
    // listedSize -1) rebuild them when they are absent.
    if (task.error)
        o.insert(QStringLiteral("error"), *task.error);
    if (!task.errorDetail.isEmpty())
        o.insert(QStringLiteral("errorDetail"), task.errorDetail);
    if (task.finishedAt)
        o.insert(QStringLiteral("finishedAt"), task.finishedAt->toString(Qt::ISODateWithMs));
    if (task.isFolder)
        o.insert(QStringLiteral("folder"), true);
    if (task.ownsTarget)
        o.insert(QStringLiteral("ownsTarget"), true);
    if (task.replaceExisting)
        o.insert(QStringLiteral("replace"), true);
    if (task.listedSize >= 0)
        o.insert(QStringLiteral("listedSize"), task.listedSize);
    if (!task.listedModified.isEmpty())
        o.insert(QStringLiteral("listedModified"), task.listedModified);
    return o;
}

std::shared_ptr<TransferTask> taskFrom(const QJsonObject &o)
{
    const QString kind = o.value(QStringLiteral("kind")).toString();
    const std::optional<TransferState> state = stateFrom(o.value(QStringLiteral("state")).toString());
    auto task = std::make_shared<TransferTask>();
    task->id = o.value(QStringLiteral("id")).toString();
    task->name = o.value(QStringLiteral("name")).toString();
    task->sourcePath = o.value(QStringLiteral("source")).toString();
    task->targetDir = o.value(QStringLiteral("target")).toString();
    // A task without a known state or kind, a name, a source or a target gives nullptr, and decode
    // skips just that task.
    if (!state || (kind != kindName(TransferKind::Download) && kind != kindName(TransferKind::Upload))
        || task->name.isEmpty() || task->sourcePath.isEmpty() || task->targetDir.isEmpty())
        return nullptr;
    task->kind = kind == kindName(TransferKind::Download) ? TransferKind::Download : TransferKind::Upload;
    task->state = *state;
    // Stored numbers are bounded on the way in: a size of -5 becomes 0, and transferred 900
    // against a size of 500 becomes 500.
    task->size = std::max<qint64>(o.value(QStringLiteral("size")).toInteger(), 0);
    task->transferred = std::clamp<qint64>(o.value(QStringLiteral("transferred")).toInteger(), 0, task->size);
    if (o.contains(QStringLiteral("error")))
        task->error = o.value(QStringLiteral("error")).toString();
    task->errorDetail = o.value(QStringLiteral("errorDetail")).toString();
    if (o.contains(QStringLiteral("finishedAt")))
        task->finishedAt = QDateTime::fromString(o.value(QStringLiteral("finishedAt")).toString(), Qt::ISODateWithMs);
    task->isFolder = o.value(QStringLiteral("folder")).toBool();
    task->ownsTarget = o.value(QStringLiteral("ownsTarget")).toBool();
    task->replaceExisting = o.value(QStringLiteral("replace")).toBool();
    // -1 means no listed size, matching taskObject, which writes listedSize only when it is 0 or
    // more.
    task->listedSize = o.value(QStringLiteral("listedSize")).toInteger(-1);
    task->listedModified = o.value(QStringLiteral("listedModified")).toString();
    return task;
}

} // namespace

QString fileFor(const QString &baseUrl, const QString &user)
{
    // One file per server and account; the name says nothing about either.
    const QByteArray key = QCryptographicHash::hash((baseUrl + u'\n' + user).toUtf8(), QCryptographicHash::Sha256);
    const QString dir = LocalPaths::join(LocalPaths::appConfigDir(), QStringLiteral("queues"));
    // The first 32 hex digits of the SHA-256 digest (128 bits) name the file in the "queues"
    // folder of the app's config directory.
    return LocalPaths::join(dir, QString::fromLatin1(key.toHex().left(32)) + QStringLiteral(".json"));
}

QByteArray encode(const Tasks &tasks, const QString &baseUrl, const QString &user)
{
    // The finished ones the newest first, within the limit; the order of the queue is kept.
    Tasks finished;
    for (const auto &task : tasks) {
        if (task->isFinished())
            finished.append(task);
    }
    // The stable sort keeps queue order among tasks with equal finish times.
    std::stable_sort(finished.begin(), finished.end(), [](const auto &a, const auto &b) {
        return a->finishedAt.value_or(QDateTime()) > b->finishedAt.value_or(QDateTime());
    });
    // With 700 finished tasks, the 500 newest stay and the other 200 are left out of the journal.
    finished.resize(std::min<qsizetype>(finished.size(), kFinishedKept));
    // Kept tasks are matched by pointer so the second pass can write them in their place in the
    // queue.
    QSet<const TransferTask *> kept;
    for (const auto &task : std::as_const(finished))
        kept.insert(task.get());
    QJsonArray list;
    // Second pass in queue order: every unfinished task, and a finished one only if it was kept.
    for (const auto &task : tasks) {
        if (task->isUnfinished() || kept.contains(task.get()))
            list.append(taskObject(*task));
    }
    const QJsonObject journal{{QStringLiteral("version"), kVersion},
                              {QStringLiteral("server"), baseUrl},
                              {QStringLiteral("user"), user},
                              {QStringLiteral("tasks"), list}};
    return QJsonDocument(journal).toJson(QJsonDocument::Compact);
}

Read decode(const QByteArray &bytes, const QString &baseUrl, const QString &user)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject o = document.object();
    // A parse error, a non-object, another version or a missing tasks array marks the whole file
    // damaged, with no tasks.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || o.value(QStringLiteral("version")).toInt() != kVersion || !o.value(QStringLiteral("tasks")).isArray())
        return Read{{}, true};
    // Another server's or account's journal is also reported damaged, so load sets it aside rather
    // than mixing two queues.
    if (o.value(QStringLiteral("server")).toString() != baseUrl || o.value(QStringLiteral("user")).toString() != user)
        return Read{{}, true};
    Read read;
    // A task that cannot be read is skipped on its own; the rest of the journal still loads.
    for (const QJsonValue &value : o.value(QStringLiteral("tasks")).toArray()) {
        if (const auto task = taskFrom(value.toObject()))
            read.tasks.append(task);
    }
    return read;
}

bool save(const QString &path, const Tasks &tasks, const QString &baseUrl, const QString &user)
{
    // The queues folder may not exist on a first save; if it cannot be made, the save fails.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The queue changes many times a second while small files go: replaced whole, never synced.
    return ReplacedFile::write(path, encode(tasks, baseUrl, user));
}

Read load(const QString &path, const QString &baseUrl, const QString &user)
{
    QFile file(path);
    // No file is a first start: an empty queue that is not damaged.
    if (!file.exists())
        return {};
    Read read;
    // A file over kMaxBytes is never read and counts as damaged.
    if (file.size() <= kMaxBytes && file.open(QIODevice::ReadOnly))
        read = decode(file.readAll(), baseUrl, user);
    else
        read.damaged = true;
    // The file is closed before the rename below moves it.
    file.close();
    if (read.damaged) {
        const QString aside = path + QStringLiteral(".damaged");
        // An older .damaged copy is removed first, since QFile::rename does not overwrite an
        // existing file.
        QFile::remove(aside);
        QFile::rename(path, aside);
        CrashLog::write(QStringLiteral("QUEUE"), QStringLiteral("传输记录无法读取，已另存为 %1").arg(aside));
    }
    return read;
}

} // namespace QueueJournal
