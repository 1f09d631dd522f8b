/*
 * Keeps a list of remote paths per account inside one JSON object, stored under kKey in the
 * preferences, and sweeps those paths on the server. Every add or remove reads the whole object,
 * edits this account's array and writes it back followed by sync(), so other accounts' entries
 * stay. sweepReplacements walks a snapshot of the list. It removes each file that still exists and
 * drops its entry once the file is gone.
 */
#include "net/replacement_journal.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "net/alist_api.h"
#include "storage/preference_store.h"
#include "utils/remote_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject readAll(const PreferenceStore &prefs)
{
    // A missing or unparsable value yields an empty object, so the journal reads as empty.
    const QString text = prefs.text(QString::fromLatin1(ReplacementJournal::kKey)).value_or(QString());
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

ReplacementJournal::ReplacementJournal(std::shared_ptr<PreferenceStore> prefs, QString account)
    : m_prefs(std::move(prefs))
    , m_account(std::move(account))
{ }

QStringList ReplacementJournal::paths() const
{
    QStringList paths;
    if (!m_prefs)
        return paths;
    for (const QJsonValue &value : readAll(*m_prefs).value(m_account).toArray())
        paths << value.toString();
    // Non-string array entries turned into empty strings and are dropped here.
    paths.removeAll(QString());
    return paths;
}

void ReplacementJournal::add(const QString &remotePath)
{
    QStringList all = paths();
    // Adding a path that is already listed writes nothing.
    if (!all.contains(remotePath)) {
        all << remotePath;
        write(all);
    }
}

void ReplacementJournal::remove(const QString &remotePath)
{
    QStringList all = paths();
    // Every copy of the path goes; nothing is written when it was not listed.
    if (all.removeAll(remotePath) > 0)
        write(all);
}

void ReplacementJournal::write(const QStringList &paths)
{
    if (!m_prefs)
        return;
    QJsonObject all = readAll(*m_prefs);
    // An account left with no paths loses its key, and an object left empty removes the preference
    // itself.
    if (paths.isEmpty())
        all.remove(m_account);
    else
        all.insert(m_account, QJsonArray::fromStringList(paths));
    const QString key = QString::fromLatin1(kKey);
    if (all.isEmpty())
        m_prefs->remove(key);
    else
        m_prefs->setText(key, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
    m_prefs->sync();
}

QCoro::Task<> sweepReplacements(std::shared_ptr<AlistApi> api, std::shared_ptr<ReplacementJournal> journal)
{
    // A copy taken before the loop, so remove() during the sweep does not disturb the iteration.
    const QStringList paths = journal->paths();
    for (const QString &path : paths) {
        // Only a name of our own making is ever removed, whatever the preferences say.
        if (!RemotePaths::isReplacement(path)) {
            journal->remove(path);
            continue;
        }
        try {
            // A failed connection throws and keeps the entry; the server's "not found" is an answer.
            if (co_await api->stat(path)) {
                const QStringList names{RemotePaths::lastElement(path)};
                co_await api->remove(RemotePaths::parent(path), names);
                CrashLog::write(QStringLiteral("UP"), QStringLiteral("已删除上次留下的临时文件 ") + path);
            }
            journal->remove(path);
        } catch (const std::exception &error) {
            CrashLog::write(QStringLiteral("UP"),
                            QStringLiteral("上次留下的临时文件未能删除 %1：%2").arg(path, errorText(error)));
        }
    }
}
