#include "transfers/queue_keeper.h"

#include "logging/crash_log.h"
#include "transfers/queue_journal.h"
#include "transfers/transfer_manager.h"

#include <QFile>

#include <algorithm>

QueueKeeper::QueueKeeper(TransferManager &manager, QString baseUrl, QString user, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_baseUrl(std::move(baseUrl))
    , m_user(std::move(user))
    , m_path(QueueJournal::fileFor(m_baseUrl, m_user))
{
    m_later.setSingleShot(true);
    connect(&m_later, &QTimer::timeout, this, &QueueKeeper::look);
    connect(&m_manager, &TransferManager::changed, this, &QueueKeeper::changed);
}

QueueKeeper::~QueueKeeper()
{
    if (!m_forgotten)
        saveNow();
}

int QueueKeeper::restore()
{
    const QueueJournal::Read read = QueueJournal::load(m_path, m_baseUrl, m_user);
    const int unfinished = m_manager.restore(read.tasks);
    m_lastShape = shape();
    return unfinished;
}

void QueueKeeper::saveNow()
{
    m_later.stop();
    if (m_forgotten)
        return;
    m_lastShape = shape();
    m_sinceSave.start();
    if (!QueueJournal::save(m_path, m_manager.tasks(), m_baseUrl, m_user))
        CrashLog::write(QStringLiteral("QUEUE"), QStringLiteral("传输记录无法保存：%1").arg(m_path));
    // A long queue takes longer to write: the writes then come further apart, never taking
    // more than a twentieth of the time.
    m_delayMs = int(std::clamp<qint64>(20 * m_sinceSave.elapsed(), kStateDelayMs, kProgressEveryMs));
}

void QueueKeeper::look()
{
    // Only progress since the last write: it waits for the second to be up.
    const qint64 since = m_sinceSave.isValid() ? m_sinceSave.elapsed() : kProgressEveryMs;
    if (since < kProgressEveryMs && shape() == m_lastShape) {
        m_later.start(int(kProgressEveryMs - since));
        return;
    }
    saveNow();
}

void QueueKeeper::forget()
{
    m_forgotten = true;
    m_later.stop();
    QFile::remove(m_path);
}

void QueueKeeper::changed()
{
    // A look a tenth of a second later: what changes together in one moment (a burst of small
    // files finishing) is looked at and written together, and a busy queue is not walked for
    // every notification.
    if (!m_forgotten && !m_later.isActive())
        m_later.start(m_delayMs);
}

QString QueueKeeper::shape() const
{
    QString text;
    for (const auto &task : m_manager.tasks())
        text += task->id + u':' + QString::number(int(task->state)) + u' ';
    return text;
}
