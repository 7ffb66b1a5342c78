#pragma once

#include "XDispatch.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QString>

#include <functional>  // for Task
#include <map>         // for the manual clock's schedule

class QObject;

// The named, delayed jobs of the AWS manager (release retries, the screen-follow throttle, fetch
// time-outs): on a queue of their own on the main thread, so that cancelling them all never
// touches anybody else's jobs. Jobs are dropped when their context object is destroyed.
//
// Tests may switch to a manual clock: delays then count only as advance() moves the clock, and
// due jobs run inside advance(), in the order they fall due.
class MvAwsJobQueue
{
public:
    using Task = std::function<void()>;

    explicit MvAwsJobQueue(QObject *context);
    ~MvAwsJobQueue();
    MvAwsJobQueue(const MvAwsJobQueue &) = delete;
    MvAwsJobQueue &operator=(const MvAwsJobQueue &) = delete;

    void postLater(const QString &name, int ms, Task task);
    // Posts unless a job of that name is pending; returns whether it was posted.
    bool postUniqueLater(const QString &name, int ms, Task task);
    bool has(const QString &name) const;
    void remove(const QString &name);
    void removeAll();

    // Test clock.
    void useManualClock();
    bool isManualClock() const;
    void advance(int ms);
    qint64 now() const;

private:
    struct ManualJob
    {
        QString name;
        Task task;
    };

    XDispatchPtr m_dispatch;
    QPointer<QObject> m_context;

    mutable QMutex m_mutex;
    bool m_manual = false;
    qint64 m_now = 0;
    // Due time, then posting order, to the job.
    std::multimap<qint64, ManualJob> m_manualJobs;
};
