#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class MvAwsManager;

// Every signal of one AWS manager, recorded in order as text ("authFinished true",
// "hostFound m1", "membersOnlineStateChanged {a=1,b=0}", ...), and the bodies of the received
// batches. Signals from other threads are recorded as they come.
class AwsSignalLog : public QObject
{
    Q_OBJECT

public:
    explicit AwsSignalLog(MvAwsManager *aws);

    QStringList events() const;
    // The events from the index on.
    QStringList eventsFrom(int index) const;
    int count(const QString &prefix) const;
    QStringList receivedBodies() const;

private:
    void record(const QString &event);

    mutable QMutex m_mutex;
    QStringList m_events;
    QStringList m_bodies;
};
