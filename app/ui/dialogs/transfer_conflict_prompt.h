#pragma once

#include "transfers/transfer_manager.h"
#include "utils/name_conflicts.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

/// Asks about the uploads whose name the server found taken while they ran (after the folder
/// was checked), one question at a time; "apply to all" answers the ones waiting as well, and
/// cancelling leaves them failed with their reason (retrying one asks again).
class TransferConflictPrompt final : public QObject
{
    Q_OBJECT

public:
    TransferConflictPrompt(TransferManager *manager, ConflictRun::Ask ask, QObject *parent = nullptr);
    /// Questions waiting behind the one on screen.
    int waiting() const { return int(m_waiting.size()); }

private:
    void onNameTaken(const QString &id);
    void askAll();

    QPointer<TransferManager> m_manager;
    ConflictRun::Ask m_ask;
    QStringList m_waiting;
    bool m_asking = false;
};
