/*
 * Turns the transfer manager's nameTaken signals into conflict questions. Ids are queued and asked
 * one at a time through the Ask callback, and each answer is passed to settleConflict.
 */
#include "ui/dialogs/transfer_conflict_prompt.h"

#include <QFileInfo>

TransferConflictPrompt::TransferConflictPrompt(TransferManager *manager, ConflictRun::Ask ask, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_ask(std::move(ask))
{
    // Queued: the question is asked from the event loop, never inside the queue's own run.
    connect(manager, &TransferManager::nameTaken, this, &TransferConflictPrompt::onNameTaken, Qt::QueuedConnection);
}

void TransferConflictPrompt::onNameTaken(const QString &id)
{
    // A question can keep the event loop running, so nameTaken may arrive while askAll is still
    // looping; such ids are only queued and the running loop takes them in turn.
    m_waiting.append(id);
    if (!m_asking) // else the question on screen is followed by this one
        askAll();
}

void TransferConflictPrompt::askAll()
{
    m_asking = true;
    std::optional<ConflictChoice> forAll;
    while (!m_waiting.isEmpty() && m_manager) {
        const QString id = m_waiting.takeFirst();
        const TransferManager::TaskPtr task = m_manager->byId(id);
        if (!task || !task->takenBy || task->state != TransferState::Failed)
            continue; // answered, retried or removed meanwhile
        if (!forAll) {
            const QFileInfo local(task->sourcePath);
            const FileItem &there = *task->takenBy;
            // The waiting count is taken after this id was removed, so it counts only the
            // questions behind this one.
            const ConflictQuestion question{
                task->name,       task->targetDir,  local.size(), local.lastModified().toString(Qt::ISODate),
                there.size(),     there.modified(), false,        int(m_waiting.size()),
                task->sourcePath, there.thumb()};
            const std::optional<ConflictAnswer> answer = m_ask ? m_ask(question) : std::nullopt;
            // With no answer (cancelled, or no callback), every queued id is dropped, and those
            // tasks stay failed.
            if (!answer) {
                m_waiting.clear();
                break;
            }
            // "For all" makes every later task in this run settle with the same choice without a
            // question.
            if (answer->forAll)
                forAll = answer->choice;
            // The manager is held by a QPointer and can be gone once the question returns, so it
            // is checked again.
            if (m_manager)
                m_manager->settleConflict(id, answer->choice);
            continue;
        }
        m_manager->settleConflict(id, *forAll);
    }
    m_asking = false;
}
