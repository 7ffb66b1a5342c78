#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The room event processor: takes the batches of the room's queue, in the order they arrived,
// for the room the client is in. Turning them into scene actions comes later; until then a
// batch is kept as received (up to a bound) and no action is ever pending.
class MvSqsProcessor : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLSqsProcessor)
    QML_UNCREATABLE("owned by the room client")

public:
    // Received bodies kept at most; older ones are dropped first.
    static constexpr int MaxPendingMessages = 10000;

    explicit MvSqsProcessor(QObject *parent = nullptr);

    void setRoom(const QString &roomId, const QString &roomToken, const QString &memberId);
    QString roomId() const;
    QString memberId() const;
    // Forgets the room, its messages and the last sequence number.
    void reset();

    // One batch of notification bodies, in the order received (any thread).
    void processSqsMessages(const QStringList &messages);
    QStringList pendingMessages() const;

    // The sequence number of the last applied message: "0" until messages are applied.
    QString lastSequenceNumber() const;
    bool hasActions() const;

private:
    mutable QMutex m_mutex;
    QString m_roomId;
    QString m_roomToken;
    QString m_memberId;
    QStringList m_pending;
    QString m_lastSequenceNumber = QStringLiteral("0");
};
