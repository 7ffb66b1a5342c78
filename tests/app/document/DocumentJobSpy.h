#pragma once

#include <QSignalSpy>
#include <QStringList>

#include "MvSceneModel.h"

// The signals of one document reader or writer. Both put the scene first in completed() and
// the errors last in failed().
template <class Job>
class DocumentJobSpy
{
public:
    explicit DocumentJobSpy(Job *job)
        : completed(job, &Job::completed)
        , failed(job, &Job::failed)
        , stopped(job, &Job::stopped)
    {
    }

    // The scene of the first completion, or null.
    MvSceneModel *scene() const
    {
        return completed.isEmpty() ? nullptr : completed.first().at(0).value<MvSceneModel *>();
    }
    // The errors of the first failure, or none.
    QStringList errors() const
    {
        return failed.isEmpty() ? QStringList() : failed.first().last().toStringList();
    }

    QSignalSpy completed;
    QSignalSpy failed;
    QSignalSpy stopped;
};
