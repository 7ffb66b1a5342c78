/*
 * Saves a scene to a folder or a zip file from a background queue. start() copies the scene on the
 * caller's thread and posts runJob(), which sets the target fields, lets the subclass write
 * through openZip(), writeFile(), addFile() and copyFiles(), and hands over to finish(). Problems
 * gather in m_errors; one entry there is enough for finish() to discard the archive and report
 * failure. The fields describe one job at a time, so reset() clears them before and after it.
 */
#include "MvDocumentWriter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "MvArchive.h"
#include "MvItemModel.h"
#include "MvDocumentSaveFile.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvSafePath.h"
#include "MvSceneModel.h"
#include "MvTableModel.h"
#include "XS.h"

namespace {

// Tags the posted jobs so that stop() can remove them from the shared queue by the same name.
const QString WriteJobName = QStringLiteral("write");
constexpr qint64 CopyChunk = 1024 * 1024;

// A copy for saving is the item as the document holds it: the same name (records, groups and
// links refer to items by it, and a reopened document keeps it), the behaviour flags that an
// ordinary copy leaves at their defaults, and a table's least cell sizes, which an ordinary
// copy does not take either.
void keepIdentity(const MvItemModel *item, MvItemModel *copy)
{
    copy->setObjectName(item->objectName());
    copy->setIsReplicable(item->isReplicable());
    copy->setIsReadOnly(item->isReadOnly());
    copy->setIsResizable(item->isResizable());
    copy->setIsRotatable(item->isRotatable());
    copy->setIsFixedAspectRatio(item->isFixedAspectRatio());
    const auto *table = qobject_cast<const MvTableModel *>(item);
    // Both casts must succeed; for an item that is not a table the pointers are null and the sizes
    // are skipped.
    if (auto *tableCopy = qobject_cast<MvTableModel *>(copy); table && tableCopy) {
        tableCopy->setMinCellWidth(table->minCellWidth());
        tableCopy->setMinRowHeights(table->minRowHeights());
    }
}

} // namespace

MvDocumentWriter::MvDocumentWriter(QObject *parent)
    : QObject(parent)
    , m_queue(XDispatch::global(QStringLiteral("MvDocumentWriter")))
{
}

MvDocumentWriter::~MvDocumentWriter()
{
    stopAndWait();
}

void MvDocumentWriter::onBeforeCompleted()
{
}

// ---- jobs ---------------------------------------------------------------------------------------

void MvDocumentWriter::start(MvSceneModel *scene, const QUrl &url)
{
    // The number is drawn before the snapshot is made and travels with the job, which checks
    // itself against later stop() calls through isStopped().
    const quint64 job = m_jobs.next();
    QStringList problems;
    const Snapshot snapshot = takeSnapshot(scene, &problems);
    m_queue->post(this, WriteJobName,
                  [this, original = QPointer<MvSceneModel>(scene), snapshot, problems, url, job] {
                      runJob(original, snapshot, problems, url, job);
                  });
}

MvDocumentWriter::Snapshot MvDocumentWriter::takeSnapshot(MvSceneModel *scene, QStringList *problems)
{
    // An empty snapshot is not an error yet: runJob() finds the null scene and reports it on the
    // queue.
    if (!scene)
        return {};
    // Made and filled here, on the scene's thread, and only read by the job afterwards; it is
    // deleted on this thread again once the job lets go of it.
    Snapshot copy(new MvSceneModel, [](MvSceneModel *done) { done->deleteLater(); });
    copy->setModule(scene->module());
    copy->setSourceUrl(scene->sourceUrl());
    copy->setDataFolder(scene->dataFolder());
    copy->setAuthor(scene->author());
    copy->setCreator(scene->creator());
    copy->setDescription(scene->description());
    copy->setViewport(scene->viewport());
    for (int i = 0; i < scene->pageCount(); ++i) {
        MvPageModel *page = scene->page(i);
        QList<MvPageModel::ItemPair> pairs;
        MvPageModel *pageCopy = page->clone(copy.get(), &pairs);
        if (!pageCopy) {
            // The copying goes on with the next page, but runJob() turns this text into an error,
            // so a scene with an uncopied page is not saved.
            problems->append(QStringLiteral("can't copy page %1 for saving").arg(page->objectName()));
            continue;
        }
        pageCopy->setObjectName(page->objectName());
        for (const MvPageModel::ItemPair &pair : pairs)
            keepIdentity(pair.first, pair.second);
        copy->pages()->append(pageCopy);
    }
    return copy;
}

void MvDocumentWriter::stop()
{
    // Running jobs are marked first and the queued ones removed after, so a job that begins
    // between the two steps already finds itself stopped.
    m_jobs.stopAll();
    // Only this writer's jobs: the queue is shared with other writers.
    m_queue->remove(this, WriteJobName);
}

void MvDocumentWriter::stopAndWait()
{
    stop();
    // On the queue's own thread the wait would be for the very job that is calling, which could
    // not end.
    if (m_queue->isCurrentThread())
        return;
    m_jobs.waitUntilIdle();
}

void MvDocumentWriter::runJob(const QPointer<MvSceneModel> &scene, const Snapshot &snapshot,
                              const QStringList &problems, const QUrl &url, quint64 job)
{
    // Brackets the whole job, finish() and its signals included, because stopAndWait() relies on
    // this mark to know when the members are no longer in use.
    m_jobs.setRunning(true);
    m_currentJob = job;
    MvSceneModel *original = scene.data();
    if (!url.isLocalFile()) {
        addError(QStringLiteral("not a local file: ") + url.toString());
    } else if (!isStopped(job)) {
        reset();
        m_targetUrl = url;
        m_scene = snapshot.get();
        const QString path = url.toLocalFile();
        // For /a/doc that is an existing folder, or a URL ending in /a/doc/, entries go into it;
        // for /a/doc.xml that is no folder, they go into /a/.
        m_isFolderTarget = QFileInfo(path).isDir()
                           || url.path(QUrl::FullyDecoded).endsWith(QLatin1Char('/'));
        // Entries of a file target that is not an archive (a bare content.xml) go beside it.
        m_targetFolder = m_isFolderTarget ? XS::baseUrl(url, true)
                                          : XS::baseUrl(url.adjusted(QUrl::RemoveFilename), true);
        // Recorded after reset(), which would have wiped them; with one of them present
        // shouldStop() is true and onStart() is not called.
        for (const QString &problem : problems)
            addError(problem);
        if (!m_scene)
            addError(QStringLiteral("scene not specified"));
        if (!shouldStop())
            onStart();
    }
    finish(original, job);
    m_jobs.setRunning(false);
}

void MvDocumentWriter::finish(MvSceneModel *scene, quint64 job)
{
    const bool commit = !isStopped(job) && m_errors.isEmpty();
    if (commit)
        onBeforeCompleted();
    // A failed or stopped save writes nothing: the old file stays, and no partial new one.
    QString zipError;
    bool outOfSpace = false;
    // The errors are checked again because onBeforeCompleted() may have added one since the
    // decision above.
    if (!closeArchive(commit && m_errors.isEmpty(), &zipError, &outOfSpace)) {
        // The save flow tells a full disk apart by this text: the old file is still whole.
        if (outOfSpace)
            addError(QStringLiteral("not enough space to save %1, the file is unchanged, error: %2")
                         .arg(m_targetUrl.toLocalFile(), zipError));
        else
            addError(QStringLiteral("can't write to zip file ") + m_targetUrl.toLocalFile()
                     + QStringLiteral(" error: ") + zipError);
    }
    // Writing the archive out takes long and can be stopped too.
    if (!isStopped(job)) {
        if (m_errors.isEmpty())
            Q_EMIT completed(scene, m_targetUrl, m_warnings);
        else
            Q_EMIT failed(scene, m_targetUrl, m_warnings, m_errors);
    }
    // The results are emitted before this wipes them, and stopped() comes last whatever the
    // outcome, also after a success.
    reset();
    Q_EMIT stopped();
}

void MvDocumentWriter::reset()
{
    onReset();
    closeArchive(false);
    m_scene = nullptr;
    m_targetUrl.clear();
    m_targetFolder.clear();
    m_isFolderTarget = false;
    m_fileMap.clear();
    m_warnings.clear();
    m_errors.clear();
}

bool MvDocumentWriter::closeArchive(bool commit, QString *error, bool *outOfSpace)
{
    // Folder targets and repeated calls end here as a success, which lets reset() call this after
    // finish() already closed the archive.
    if (!m_zip)
        return true;
    bool ok = true;
    if (commit) {
        ok = m_zip->commit();
        // The text is taken before the archive is deleted below.
        if (error)
            *error = m_zip->errorString();
        if (outOfSpace)
            *outOfSpace = !ok && m_zip->isOutOfSpace();
    } else {
        m_zip->discard();
    }
    m_zipFolders.clear();
    // The archive goes before the save file it was opened on, so it does not outlive its device.
    delete m_zip;
    m_zip = nullptr;
    delete m_saveFile;
    m_saveFile = nullptr;
    return ok;
}

// ---- subclass services --------------------------------------------------------------------------

bool MvDocumentWriter::openZip(const QString &path)
{
    if (m_zip)
        return true;
    m_saveFile = new MvDocumentSaveFile(path);
    m_zip = new MvArchive;
    m_zip->setStopCheck([this] { return isStopped(m_currentJob); });
    m_zip->setProgress([this](qint64 done, qint64 total) { Q_EMIT progress(int(done), int(total)); });
    if (m_zip->openForWriting(m_saveFile))
        return true;
    addError(QStringLiteral("can't write to zip file ") + path + QStringLiteral(" error: ")
             + m_zip->errorString());
    closeArchive(false);
    return false;
}

bool MvDocumentWriter::writeFile(const QString &name, const QByteArray &data)
{
    if (m_zip) {
        QString reason;
        const QString cleaned = MvSafePath::cleanName(name, &reason);
        if (cleaned.isEmpty()) {
            addError(QStringLiteral("can't write target file: %1 (%2)").arg(name, reason));
            return false;
        }
        if (!addZipFolders(cleaned))
            return false;
        if (m_zip->addData(cleaned, data, MvArchive::Deflate))
            return true;
        addError(QStringLiteral("can't write target file: %1 (%2)").arg(name, m_zip->errorString()));
        return false;
    }
    const QString folder = m_targetFolder.toLocalFile();
    QString reason;
    // A folder that cannot be made leaves the path empty, as a refused name does, but then without
    // a reason.
    const QString path = XS::makePath(folder) ? MvSafePath::resolve(folder, name, &reason) : QString();
    if (path.isEmpty()) {
        addError(QStringLiteral("can't write target file: %1 (%2)").arg(name, reason));
        return false;
    }
    if (XS::saveData(path, data))
        return true;
    addError(QStringLiteral("can't write target file: ") + name);
    return false;
}

bool MvDocumentWriter::addFile(const QString &name, const QUrl &url)
{
    QString reason;
    const QString cleaned = MvSafePath::cleanName(name, &reason);
    if (cleaned.isEmpty()) {
        addError(QStringLiteral("can't add target file: %1 (%2)").arg(name, reason));
        return false;
    }
    // Nothing is read yet: copyFiles() goes through the map. A name registered twice keeps the
    // later URL, since insert() replaces.
    m_fileMap.insert(cleaned, url);
    return true;
}

bool MvDocumentWriter::addZipFolders(const QString &name)
{
    if (!m_zip)
        return false;
    const qsizetype last = name.lastIndexOf(QLatin1Char('/'));
    if (last < 0 || m_zipFolders.contains(name.left(last)))
        return true;
    // For media/img/a.png the slashes at 5 and 9 give the prefixes media and media/img, so parents
    // are added before their children and a folder goes in once.
    for (qsizetype at = name.indexOf(QLatin1Char('/'), 1); at > 0;
         at = name.indexOf(QLatin1Char('/'), at + 1)) {
        const QString prefix = name.left(at);
        if (m_zipFolders.contains(prefix))
            continue;
        m_zipFolders.insert(prefix);
        if (!m_zip->addDirectory(prefix)) {
            addError(QStringLiteral("can't add target dir: ") + prefix);
            return false;
        }
    }
    return true;
}

bool MvDocumentWriter::copyFiles()
{
    const int total = int(m_fileMap.size());
    int done = 0;
    for (auto it = m_fileMap.cbegin(); it != m_fileMap.cend(); ++it) {
        // A stop is no error, hence true; finish() sees the stop itself and discards the archive.
        if (isStopped(m_currentJob))
            return true;
        const QString source = it.value().toLocalFile();
        if (m_zip) {
            if (!addZipFolders(it.key()))
                return false;
            // The bytes are read when the archive is written; progress comes from there.
            if (!m_zip->addFile(it.key(), source))
                addError(QStringLiteral("can't add target file: ") + it.key());
        } else {
            if (!copyIntoFolder(it.key(), source))
                addError(QStringLiteral("can't copy target file: ") + it.key());
            Q_EMIT progress(++done, total);
        }
    }
    return true;
}

bool MvDocumentWriter::copyIntoFolder(const QString &name, const QString &source)
{
    const QString folder = m_targetFolder.toLocalFile();
    const QString destination = XS::makePath(folder) ? MvSafePath::resolve(folder, name) : QString();
    if (destination.isEmpty())
        return false;
    // Saving again into the folder a document was opened from: its media are already there.
    const QFileInfo from(source);
    const QFileInfo to(destination);
    // exists() is needed: canonicalFilePath() is empty for a missing file, so two missing files
    // would compare as the same one.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true;
    QFile in(source);
    if (!from.isFile() || !in.open(QIODevice::ReadOnly) || !XS::makePath(to.path()))
        return false;
    MvDocumentSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(CopyChunk)).isEmpty()) {
        if (isStopped(m_currentJob) || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // An empty chunk ends the loop at the end of the file and on a read failure alike; the error
    // state tells them apart, and without commit() the destination stays as it was.
    return in.error() == QFile::NoError && out.commit();
}

void MvDocumentWriter::addError(const QString &text)
{
    qWarning().noquote() << "[FAIL]" << text;
    m_errors.append(text);
}

void MvDocumentWriter::addWarning(const QString &text)
{
    qWarning().noquote() << "[SKIP]" << text;
    m_warnings.append(text);
}

bool MvDocumentWriter::shouldStop() const
{
    return isStopped(m_currentJob) || !m_errors.isEmpty();
}
