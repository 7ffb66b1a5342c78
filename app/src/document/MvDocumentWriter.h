#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <memory> // for shared_ptr

#include "MvStoppableJobs.h"
#include "XDispatch.h"

class MvArchive;
class MvDocumentSaveFile;
class MvSceneModel;

Q_MOC_INCLUDE("MvSceneModel.h")

// The base of the document writers. start() takes a snapshot of the scene on the calling (main)
// thread and queues one job on the queue "MvDocumentWriter" that all writers share; the job runs
// the subclass's onStart() against the snapshot, so edits made meanwhile on the main thread
// neither race with the save nor leak into it. completed(), failed() and stopped() are emitted
// on the queue's thread and carry the scene given to start().
//
// The target is a folder when the URL names an existing folder or ends with "/"; otherwise a
// zip archive that the subclass opens with openZip(), or, when it opens none, a file whose
// entries are written into the folder that holds it (a bare content.xml). A zip target is replaced atomically: the
// old file stays as it was, and no partial file appears, unless the whole archive was written
// and committed. A commit that fails is an error. Into a folder, each file is replaced
// atomically, and media that already lie at their place are left as they are.
//
// Every entry name goes through MvSafePath: no absolute names, no "..", "/" separators only.
//
// Subclasses must call stopAndWait() in their destructor.
class MvDocumentWriter : public QObject
{
    Q_OBJECT

public:
    explicit MvDocumentWriter(QObject *parent = nullptr);
    ~MvDocumentWriter() override;

    Q_INVOKABLE void start(MvSceneModel *scene, const QUrl &url);
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void completed(MvSceneModel *scene, const QUrl &url, const QStringList &warnings);
    void failed(MvSceneModel *scene, const QUrl &url, const QStringList &warnings,
                const QStringList &errors);
    void stopped();
    // Entries or files written of the total; emitted on the queue's thread.
    void progress(int done, int total);

protected:
    // Writes the document: opens the zip when it wants one, writes the text with writeFile(),
    // registers media with addFile() and finally calls copyFiles().
    virtual void onStart() = 0;
    // Runs on the queue after a successful job, before the archive is written out.
    virtual void onBeforeCompleted();
    virtual void onReset() = 0;

    bool openZip(const QString &path);
    bool writeFile(const QString &name, const QByteArray &data);
    bool addFile(const QString &name, const QUrl &url);
    bool copyFiles();
    void addError(const QString &text);
    void addWarning(const QString &text);
    bool shouldStop() const;

    QUrl targetUrl() const { return m_targetUrl; }
    QUrl targetFolder() const { return m_targetFolder; }
    bool isFolderTarget() const { return m_isFolderTarget; }
    // The snapshot being written; read it freely on the queue thread.
    MvSceneModel *scene() const { return m_scene; }
    QStringList errors() const { return m_errors; }
    QStringList warnings() const { return m_warnings; }

    void stopAndWait();

private:
    using Snapshot = std::shared_ptr<MvSceneModel>;

    static Snapshot takeSnapshot(MvSceneModel *scene, QStringList *problems);
    void runJob(const QPointer<MvSceneModel> &scene, const Snapshot &snapshot,
                const QStringList &problems, const QUrl &url, quint64 job);
    void finish(MvSceneModel *scene, quint64 job);
    void reset();
    // Commits or discards the archive; a failed commit gives its reason in *error and, in
    // *outOfSpace, whether the disk (or the file size limit) was full.
    bool closeArchive(bool commit, QString *error = nullptr, bool *outOfSpace = nullptr);
    bool addZipFolders(const QString &name);
    bool copyIntoFolder(const QString &name, const QString &source);
    bool isStopped(quint64 job) const { return m_jobs.isStopped(job); }

    QUrl m_targetUrl;
    QUrl m_targetFolder;
    bool m_isFolderTarget = false;
    MvSceneModel *m_scene = nullptr;
    XDispatchPtr m_queue;
    MvArchive *m_zip = nullptr;
    QSet<QString> m_zipFolders;
    QMap<QString, QUrl> m_fileMap;
    QStringList m_warnings;
    QStringList m_errors;
    MvDocumentSaveFile *m_saveFile = nullptr;

    MvStoppableJobs m_jobs;
    quint64 m_currentJob = 0;
};
