#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWaitCondition>

#include <functional> // for function
#include <memory>     // for shared_ptr

#include "MvArchive.h"
#include "MvModuleItem.h"
#include "MvStoppableJobs.h"
#include "XDispatch.h"

class MvItemModel;
class MvMainThreadCall;
class MvModule;
class MvPageModel;
class MvSceneModel;

Q_MOC_INCLUDE("MvModule.h")
Q_MOC_INCLUDE("MvSceneModel.h")

// The base of every reader that turns a file into a scene. start() queues one job on the
// queue "MvDocumentReader" that all readers share; the job makes the scene on the main thread,
// runs the subclass's onStart() to fill it, and delivers completed() or failed(), then
// stopped(), on the thread of the context object given to start(). stop() drops a queued job
// (no signal) or makes a running one end early (only stopped()).
//
// Each archive document is unpacked into a data folder of its own, "<md5 of url>.dir" in the
// working folder; the oldest of these are pruned at each read, except the folders of documents
// still open, and a document read again while still open is unpacked beside the open copy.
//
// A reader may open its scene early: once the first page is complete it calls openScene(), and
// opened() is delivered (on the context's thread, before the outcome) with the scene while the
// rest of the document is still being read. From then on every page that joins the scene is
// complete, and the scene must not be deleted before the read is stopped: whoever takes it
// stops the reader first when it gives the scene up. Completion or failure follows as usual;
// a failed or stopped read deletes the scene it opened. While setLaterPagesHeld(true) is in
// force, a read that opened its scene waits there before its second page.
//
// Threads: onStart() runs on the queue. Scenes, pages and items are made, and lists edited, on
// the main thread only, through runOnMainQueue(), in hand-offs short enough not to block a
// frame. The destructor never waits for the main thread: it cancels a pending hand-off, so a
// replaced reader can be deleted while its job is waiting for the main thread.
//
// Subclasses must call stopAndWait() in their destructor, so that no job runs their code once
// their part of the object is gone.
class MvDocumentReader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MvModule *module READ module WRITE setModule NOTIFY moduleChanged)
    Q_PROPERTY(QUrl workingFolder READ workingFolder WRITE setWorkingFolder NOTIFY workingDirUrlChanged)

public:
    explicit MvDocumentReader(QObject *parent = nullptr);
    ~MvDocumentReader() override;

    MvModule *module() const { return m_module; }
    void setModule(MvModule *module);
    // Must lie inside the application's temporary folder, since pruning deletes "*.dir" folders
    // in it: any other folder is refused with a "[FAIL]" log.
    QUrl workingFolder() const;
    void setWorkingFolder(const QUrl &url);

    Q_INVOKABLE void start(const QUrl &url, QObject *parent);
    Q_INVOKABLE void stop();
    // While held, a read that opened its scene early reads no further pages: whatever runs
    // beside it (a window still starting) keeps the processors. Any thread; stop() still ends
    // a held read.
    void setLaterPagesHeld(bool held);

    // Caps applied by unzip().
    MvArchive::Limits archiveLimits() const { return m_limits; }
    void setArchiveLimits(const MvArchive::Limits &limits) { m_limits = limits; }

    // The part of a read's progress that unpacking its archive takes.
    static constexpr double UnpackShare = 0.3;
    // How many data folders besides the new one survive pruning.
    static constexpr int KeptDataFolders = 5;
    // "docs" in the application's temporary folder, as a base URL ending in "/".
    static QUrl defaultWorkingFolder();

Q_SIGNALS:
    void moduleChanged();
    void workingDirUrlChanged();
    void completed(MvSceneModel *scene, const QUrl &url, const QStringList &warnings);
    // The scene's first page is complete; more pages follow until completed() or failed().
    void opened(MvSceneModel *scene, const QUrl &url);
    void failed(const QUrl &url, const QStringList &warnings, const QStringList &errors);
    void stopped();
    // How far the read is, done of total; emitted on the queue's thread. The share only grows
    // during a read: a read that unpacks an archive first gives the unpacking the first part of
    // the share and the parse the rest.
    void progress(int done, int total);

protected:
    // The parsing; runs on the queue once the scene exists.
    virtual void onStart() = 0;
    // Runs on the queue after a successful job, just before the completion is delivered.
    virtual void onBeforeCompleted() = 0;
    // Drops the subclass's per-document state.
    virtual void onReset() = 0;
    // Where the parse is, appended to log lines.
    virtual QString locationText() const;

    void addError(const QString &text);
    // Drops the errors recorded so far for this one, which tells what went wrong first (the
    // others followed from it).
    void setOnlyError(const QString &text);
    // Whether stop() ended the read (not an error).
    bool isStopRequested() const { return isStopped(m_currentJob); }
    void addWarning(const QString &text);
    bool shouldStop() const;
    QStringList errors() const { return m_errors; }
    QStringList warnings() const { return m_warnings; }

    // Runs `task` on the main thread and returns once it ran (true) or was called off by stop()
    // (false).
    bool runOnMainQueue(const std::function<void()> &task);
    // An appended page of `scene`; null when stopped.
    MvPageModel *createPageModel(MvSceneModel *scene);
    // An item of `type` appended on top of `page`, or null.
    MvItemModel *createItemModel(MvPageModel *page, MvModuleItem::Type type);
    // Called on the main thread for each item as it is made (null where the module cannot make
    // the type), with its index: fills it before the hand-off returns.
    using ItemFiller = std::function<void(qsizetype index, MvItemModel *item)>;
    // Items of `types` appended on top of `page` in order, made in as many short hand-offs as
    // needed; a type the module cannot make gives null at its place.
    QList<MvItemModel *> createItemModels(MvPageModel *page, const QList<MvModuleItem::Type> &types,
                                          const ItemFiller &fill = {});
    // Unpacks the archive at zipPath into targetFolder (emptied first), with the caps of
    // archiveLimits(); false with an error recorded on failure.
    bool unzip(const QString &zipPath, const QString &targetFolder);
    // The same with the caller's `archive`, which stays open, except for the file entry named
    // `held`: it is checked but left in the archive, to be streamed from there, and its index
    // goes to *heldIndex (-1, and the entry unpacked like the others, when there is none).
    bool unzip(const QString &zipPath, const QString &targetFolder, MvArchive *archive,
               const QString &held, qint64 *heldIndex);
    // The error unzip() records when the archive at zipPath fails with `reason`.
    static QString unzipError(const QString &zipPath, const QString &targetFolder, const QString &reason);
    // A media name of the document resolved inside the data folder, or an empty URL with a
    // warning when the name could reach outside it.
    QUrl resolveDataFile(const QString &name);
    void reportProgress(int done, int total);
    // Hands the scene out early (see opened()), then waits while later pages are held; once
    // per read, later calls do nothing.
    void openScene();
    bool isSceneOpened() const { return m_sceneOpened; }
    // The part of the whole read's share that the following reportProgress() calls fill.
    void setProgressPhase(double base, double span);

    QUrl dataFolder() const { return m_dataFolder; }
    // For documents read in place (a folder, a bare file): their own folder holds the media.
    void setDataFolder(const QUrl &folder) { m_dataFolder = folder; }
    QUrl sourceUrl() const { return m_sourceUrl; }
    MvSceneModel *scene() const { return m_scene; }

    void stopAndWait();

private:
    struct Result;

    void runJob(const QUrl &url, const QPointer<QObject> &context, const QPointer<MvModule> &module,
                quint64 job);
    bool createScene(const QPointer<MvModule> &module);
    void finish(quint64 job);
    void deliver(const Result &result);
    void reset();
    void pruneWorkingFolder() const;
    QUrl dataFolderFor(const QUrl &url) const;
    bool isStopped(quint64 job) const { return m_jobs.isStopped(job); }
    void waitWhileLaterPagesHeld();

    QUrl m_sourceUrl;
    QUrl m_dataFolder;
    QPointer<QObject> m_context;
    MvSceneModel *m_scene = nullptr;
    QPointer<MvModule> m_module;
    XDispatchPtr m_queue;
    QUrl m_workingFolder;
    QStringList m_warnings;
    QStringList m_errors;
    MvArchive::Limits m_limits;
    // Where the running phase's progress goes in the whole read's share (see progress()): the
    // share it starts at and the part it covers, and the share reported last.
    double m_progressBase = 0;
    double m_progressSpan = 1;
    double m_lastProgress = -1;
    bool m_sceneOpened = false;

    MvStoppableJobs m_jobs;
    quint64 m_currentJob = 0;

    mutable QMutex m_mutex; // guards the fields below and the working folder
    std::shared_ptr<MvMainThreadCall> m_mainCall;
    bool m_laterPagesHeld = false;
    QWaitCondition m_holdChanged;
};
