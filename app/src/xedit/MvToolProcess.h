#pragma once

#include <QProcess>
#include <QTimer>

// An outside program (soffice, pdftoppm) run as a child in a process group of its own, so that
// stopping it also ends whatever it forked: the office suite starts helper processes that would
// otherwise outlive the run. Arguments always go as a list; no shell ever sees them.
//
// Usage: set a time limit, call startTool; finished() or errorOccurred() report the end as with
// QProcess. stopGroup() kills the whole group and waits for the child; no signal follows it.
class MvToolProcess : public QProcess
{
    Q_OBJECT
public:
    explicit MvToolProcess(QObject *parent = nullptr);
    ~MvToolProcess() override;

    // The absolute path of `program` on PATH, or an empty string when it is not installed.
    static QString findTool(const QString &program);
    // The time limit of each run, in milliseconds: the environment option "importing.time-limit"
    // in seconds (fractions allowed), 10 minutes when unset or not a positive number.
    static int configuredTimeLimit();
    // A QTemporaryDir template for a private job folder of `kind` in the system's temporary
    // folder: unique, made with owner-only access, never a path another user can guess.
    static QString jobFolderTemplate(const QString &kind);

    // Kills a run still going, then starts `program` (looked up on PATH) with `arguments`.
    // Returns false when the program is not installed (no signal then).
    bool startTool(const QString &program, const QStringList &arguments);

    // Kills the process group of the current run and waits for the child. Signals of the killed
    // run are not delivered.
    void stopGroup();

    // A run still going after this many milliseconds is killed with its group and reported as
    // timedOut(). 0 means no limit; a new process starts with configuredTimeLimit().
    void setTimeLimit(int milliseconds);
    int timeLimit() const;

    // The process group of the current run (the child's pid), 0 when none runs.
    qint64 groupId() const;

signals:
    void timedOut();

private:
    void killGroup();

    QTimer m_limit;
};
