/*
 * Serves the task routes against the shared TaskStore, with the kind and action taken from the
 * route's two captures. An unknown kind, or an action that does not fit the HTTP method, answers
 * no-route. Otherwise a signed-in, non-guest user is required before the action is dispatched. The
 * two reads reply with JSON arrays of tasks. The single-task writes take the id from the "tid"
 * query. The "_some" writes bind an array of ids from the body and reply with an object of the ids
 * that were not found.
 */
#include "api_common.h"
#include "handlers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qovtest::detail {

namespace {

bool isKnownAction(const std::string &method, const QString &action)
{
    static const QStringList reads = {"undone", "done"};
    // GET accepts only the two list actions and POST only these writes; any other method matches
    // nothing, so for example GET on cancel falls through to no-route.
    static const QStringList writes = {"info",        "cancel",     "delete",     "retry",           "cancel_some",
                                       "delete_some", "retry_some", "clear_done", "clear_succeeded", "retry_failed"};
    return method == "GET" ? reads.contains(action) : method == "POST" && writes.contains(action);
}

QJsonArray tasksJson(Profile profile, const QList<TaskInfo> &tasks)
{
    QJsonArray array;
    for (const TaskInfo &task : tasks)
        array.append(taskInfoJson(profile, task));
    return array;
}

// gin's ShouldBind into a []string: a JSON array of strings.
std::optional<QStringList> boundIds(Exchange &ex)
{
    QStringList ids;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(ex.req.body));
    // Both conditions must hold: a Content-Type starting with application/json and a body that
    // parses as an array. Otherwise a 400 is sent here and nullopt is returned, so the caller only
    // returns. An empty array passes and yields an empty list.
    const bool json = ex.header("Content-Type").startsWith("application/json");
    if (json && document.isArray()) {
        const QJsonArray array = document.array();
        // One non-string element rejects the whole array, so ["1", 2] gets 400 instead of binding
        // "1".
        if (std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isString(); })) {
            for (const QJsonValue &id : array)
                ids.append(id.toString());
            return ids;
        }
    }
    ex.replyError(400, QStringLiteral("invalid request format"));
    return std::nullopt;
}

} // namespace

void handleTask(Exchange &ex)
{
    const QString kindName = QString::fromStdString(ex.req.matches[1].str());
    const QString action = QString::fromStdString(ex.req.matches[2].str());
    const auto kind = taskKindNamed(kindName, ex.core.profile);
    // These checks come before authentication, so an unknown kind or action answers no-route
    // before any user is looked at.
    if (!kind || !isKnownAction(ex.req.method, action)) {
        ex.replyNoRoute();
        return;
    }
    const auto user = requireUser(ex);
    if (!user)
        return;
    if (user->guest) {
        ex.replyError(403, QStringLiteral("You are a guest"));
        return;
    }
    TaskStore &tasks = ex.core.tasks;
    const Profile profile = ex.core.profile;
    // It is read for every action, but only info, cancel, delete and retry use it.
    const QString id = ex.query(QStringLiteral("tid"));
    const auto notFound = [&ex] {
        ex.replyError(404, QStringLiteral("task not found"));
    };

    if (action == QLatin1String("undone")) {
        ex.replyData(tasksJson(profile, tasks.list(*kind, *user, task_state::isUndone)));
    } else if (action == QLatin1String("done")) {
        ex.replyData(tasksJson(profile, tasks.list(*kind, *user, task_state::isDone)));
    } else if (action == QLatin1String("info")) {
        if (const auto task = tasks.find(*kind, id, *user))
            ex.replyData(taskInfoJson(profile, *task));
        else
            notFound();
    } else if (action == QLatin1String("cancel") || action == QLatin1String("delete")
               || action == QLatin1String("retry")) {
        // Each store call returns false only for an unknown task or another user's task. A done
        // task that cancel leaves unchanged, or a running one that retry leaves alone, still
        // counts as found and gets a success reply.
        const bool found = action == QLatin1String("cancel") ? tasks.cancel(*kind, id, *user)
                         : action == QLatin1String("delete") ? tasks.remove(*kind, id, *user)
                                                             : tasks.retry(*kind, id, *user);
        if (found)
            ex.replyData();
        else
            notFound();
    } else if (action.endsWith(QLatin1String("_some"))) {
        // isKnownAction already limited the "_some" actions to cancel_some, delete_some and
        // retry_some, so the ternary's last branch is retry_some.
        const auto ids = boundIds(ex);
        if (!ids)
            return;
        QJsonObject failures;
        for (const QString &each : *ids) {
            const bool found = action == QLatin1String("cancel_some") ? tasks.cancel(*kind, each, *user)
                             : action == QLatin1String("delete_some") ? tasks.remove(*kind, each, *user)
                                                                      : tasks.retry(*kind, each, *user);
            if (!found)
                failures.insert(each, QStringLiteral("task not found"));
        }
        // An empty object means every id was found. For ids ["a","b"] where only "a" exists, the
        // reply is {"b":"task not found"}.
        ex.replyData(failures);
    } else if (action == QLatin1String("clear_done")) {
        tasks.removeWhere(*kind, *user, task_state::isDone);
        ex.replyData();
    } else if (action == QLatin1String("clear_succeeded")) {
        tasks.removeWhere(*kind, *user, [](int state) { return state == task_state::kSucceeded; });
        ex.replyData();
    } else { // retry_failed
        // Only failed tasks are revived here, while a single retry also accepts canceled ones.
        tasks.retryWhere(*kind, *user, [](int state) { return state == task_state::kFailed; });
        ex.replyData();
    }
}

} // namespace qovtest::detail
