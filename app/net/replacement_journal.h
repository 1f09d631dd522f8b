#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class AlistApi;
class PreferenceStore;

/// The temporary files of replacing uploads that are on the server and not yet renamed or
/// removed, kept in the preferences per server and account: one that a crash, a lost connection
/// or a refused removal left behind is removed at the next sign-in.
class ReplacementJournal final
{
public:
    /// `account` tells servers and users apart ("<address>|<user>").
    ReplacementJournal(std::shared_ptr<PreferenceStore> prefs, QString account);

    void add(const QString &remotePath);
    void remove(const QString &remotePath);
    QStringList paths() const;

    static constexpr const char *kKey = "uploads.replacing";

private:
    void write(const QStringList &paths);

    std::shared_ptr<PreferenceStore> m_prefs;
    QString m_account;
};

/// Removes the temporary files the journal still names; each that is gone (removed now, or
/// not there any more) leaves the journal.
QCoro::Task<> sweepReplacements(std::shared_ptr<AlistApi> api, std::shared_ptr<ReplacementJournal> journal);
