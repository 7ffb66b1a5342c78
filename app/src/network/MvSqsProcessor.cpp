#include "MvSqsProcessor.h"

MvSqsProcessor::MvSqsProcessor(QObject *parent) : QObject(parent) {}

void MvSqsProcessor::setRoom(const QString &roomId, const QString &roomToken, const QString &memberId)
{
    QMutexLocker locker(&m_mutex);
    m_roomId = roomId;
    m_roomToken = roomToken;
    m_memberId = memberId;
}

QString MvSqsProcessor::roomId() const
{
    QMutexLocker locker(&m_mutex);
    return m_roomId;
}

QString MvSqsProcessor::memberId() const
{
    QMutexLocker locker(&m_mutex);
    return m_memberId;
}

void MvSqsProcessor::reset()
{
    QMutexLocker locker(&m_mutex);
    m_roomId.clear();
    m_roomToken.clear();
    m_memberId.clear();
    m_pending.clear();
    m_lastSequenceNumber = QStringLiteral("0");
}

void MvSqsProcessor::processSqsMessages(const QStringList &messages)
{
    QMutexLocker locker(&m_mutex);
    if (m_roomId.isEmpty())
        return;
    m_pending.append(messages);
    if (m_pending.size() > MaxPendingMessages)
        m_pending.remove(0, m_pending.size() - MaxPendingMessages);
}

QStringList MvSqsProcessor::pendingMessages() const
{
    QMutexLocker locker(&m_mutex);
    return m_pending;
}

QString MvSqsProcessor::lastSequenceNumber() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastSequenceNumber;
}

bool MvSqsProcessor::hasActions() const
{
    return false;
}
