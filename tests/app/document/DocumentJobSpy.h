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
    // The warnings of the first completion or failure, or none. Both signals put them just
    // before their last argument (the warnings themselves on completion, the errors on failure).
    QStringList warnings() const
    {
        if (!completed.isEmpty())
            return completed.first().at(2).toStringList();
        if (failed.isEmpty())
            return {};
        const QList<QVariant> &arguments = failed.first();
        return arguments.at(arguments.size() - 2).toStringList();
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
