/*
 * Runs each read as one job on a shared queue and reports its end through signals in the caller's
 * context. start() posts the job; runJob() checks its input, clears the previous document's state,
 * makes the scene on the main thread and lets the subclass fill it; finish() copies the outcome
 * and sends it to deliver(), which emits it or throws it away. Stopping is cooperative: stop()
 * marks the jobs, and hand-offs, waits and the unpacking look at that mark. m_mutex guards what
 * several threads touch: the working folder, the pending hand-off and the hold flag.
 */
#include "MvDocumentReader.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QQmlEngine>

#include "MvDataFolderRegistry.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvMainThreadCall.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSafePath.h"
#include "MvSceneModel.h"
#include "XEnvironment.h"
#include "XS.h"

namespace {

// start() posts under this name and stop() removes by it, so both must use the same one.
const QString JobName = QStringLiteral("read");
// The longest a batch of item creations keeps the main thread, well inside one frame.
constexpr qint64 BatchMs = 4;
// Copies of one document open at once, beyond which a read reuses the last name.
constexpr int MaxFolderCopies = 100;

QString applicationTempFolder()
{
    return XEnvironment::homeDirPath() + QStringLiteral("/temp");
}

} // namespace

// One read's outcome, copied out of the members so that reset() or the next job cannot change it
// before deliver() runs. The scene pointer turns null if the scene is destroyed on the way.
struct MvDocumentReader::Result
{
    QPointer<MvSceneModel> scene;
    QUrl url;
    QStringList warnings;
    QStringList errors;
    quint64 job = 0;
};

MvDocumentReader::MvDocumentReader(QObject *parent)
    : QObject(parent)
    , m_queue(XDispatch::global(QStringLiteral("MvDocumentReader")))
    , m_workingFolder(defaultWorkingFolder())
{
}

MvDocumentReader::~MvDocumentReader()
{
    stopAndWait();
}

QUrl MvDocumentReader::defaultWorkingFolder()
{
    return XS::baseUrl(QUrl::fromLocalFile(applicationTempFolder() + QStringLiteral("/docs")), true);
}

void MvDocumentReader::setModule(MvModule *module)
{
    if (m_module == module)
        return;
    m_module = module;
    Q_EMIT moduleChanged();
}

QUrl MvDocumentReader::workingFolder() const
{
    QMutexLocker locker(&m_mutex);
    return m_workingFolder;
}

void MvDocumentReader::setWorkingFolder(const QUrl &url)
{
    const QUrl folder = XS::baseUrl(url, true);
    if (folder == workingFolder())
        return;
    // Pruning deletes folders in it: only a folder of our own temporary folder will do.
    if (!folder.isLocalFile()
        || !MvSafePath::isInside(applicationTempFolder(), QDir::cleanPath(folder.toLocalFile()))) {
        qWarning().noquote() << "[FAIL] working folder must lie in" << applicationTempFolder()
                             << "refused:" << url.toString();
        return;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_workingFolder = folder;
    }
    // Emitted after the lock is released: m_mutex is not recursive, so a slot that calls
    // workingFolder() would otherwise deadlock.
    Q_EMIT workingDirUrlChanged();
}

// ---- jobs ---------------------------------------------------------------------------------------

void MvDocumentReader::start(const QUrl &url, QObject *parent)
{
    const quint64 job = m_jobs.next();
    // The context and the module may be destroyed while the job is still queued, so it holds them
    // weakly and runJob() checks again.
    m_queue->post(this, JobName,
                  [this, url, context = QPointer<QObject>(parent),
                   module = QPointer<MvModule>(m_module), job] {
                      runJob(url, context, module, job);
                  });
}

void MvDocumentReader::stop()
{
    // The mark comes before the lock. runOnMainQueue() checks it under the same mutex before it
    // stores its call, so it either sees the stop or has already stored a call that is cancelled
    // below. In the other order a hand-off could slip between the two.
    m_jobs.stopAll();
    // Only this reader's jobs: the queue is shared, and other readers' callers wait for theirs.
    m_queue->remove(this, JobName);
    QMutexLocker locker(&m_mutex);
    if (m_mainCall)
        m_mainCall->cancel();
    m_holdChanged.wakeAll();
}

void MvDocumentReader::setLaterPagesHeld(bool held)
{
    QMutexLocker locker(&m_mutex);
    m_laterPagesHeld = held;
    m_holdChanged.wakeAll();
}

void MvDocumentReader::waitWhileLaterPagesHeld()
{
    QMutexLocker locker(&m_mutex);
    // Checked again after each wake-up, since a wake-up may be spurious or come from a change that
    // leaves the hold in force. A stop ends the wait even while the pages are held.
    while (m_laterPagesHeld && !isStopped(m_currentJob))
        m_holdChanged.wait(&m_mutex);
}

void MvDocumentReader::stopAndWait()
{
    stop();
    // On the queue's own thread the running job would be waiting for itself to end, so only the
    // stop is requested there.
    if (m_queue->isCurrentThread())
        return;
    m_jobs.waitUntilIdle();
}

void MvDocumentReader::runJob(const QUrl &url, const QPointer<QObject> &context,
                              const QPointer<MvModule> &module, quint64 job)
{
    m_jobs.setRunning(true);
    m_currentJob = job;
    // Set before the checks because finish() also delivers a refusal through it. The reset() below
    // clears it, hence the second assignment.
    m_context = context;
    setProgressPhase(0, 1);
    // Below any real share, so that a first report of 0 still passes the "must grow" test in
    // reportProgress().
    m_lastProgress = -1;
    m_sceneOpened = false;
    if (!url.isLocalFile()) {
        addError(QStringLiteral("not a local file: %1").arg(url.toString()));
    } else if (!module) {
        addError(QStringLiteral("module not specified"));
    } else if (!isStopped(job)) {
        reset();
        pruneWorkingFolder();
        m_sourceUrl = url;
        m_context = context;
        m_dataFolder = dataFolderFor(url);
        if (createScene(module))
            onStart();
    }
    // Reached on every path, refused and stopped reads included, so that each job that ran gets
    // its delivery. The running mark is cleared only afterwards, because stopAndWait() relies on
    // it to know that the job no longer uses this object.
    finish(job);
    m_jobs.setRunning(false);
}

bool MvDocumentReader::createScene(const QPointer<MvModule> &module)
{
    MvSceneModel *scene = nullptr;
    const QPointer<QObject> context = m_context;
    const QUrl source = m_sourceUrl;
    const QUrl folder = m_dataFolder;
    // The lambda refers to locals of this function, which works because runOnMainQueue() returns
    // only once the task ran or was called off.
    runOnMainQueue([&] {
        if (!module)
            return;
        scene = module->createSceneModel(context.data(), {});
        if (!scene)
            return;
        scene->setSourceUrl(source);
        scene->setDataFolder(folder);
        // Registered before anything is unpacked, so that pruning and dataFolderFor() in other
        // reads already pass over this folder.
        MvDataFolderRegistry::hold(folder.toLocalFile(), scene);
    });
    // Kept even if a stop came meanwhile: finish() then passes the scene to deliver(), which
    // deletes it.
    m_scene = scene;
    if (!scene && !shouldStop())
        addError(QStringLiteral("can't create scene"));
    return scene && !shouldStop();
}

void MvDocumentReader::finish(quint64 job)
{
    // Runs before the result is copied, so a warning or error added by the subclass here still
    // counts in the outcome.
    if (!isStopped(job) && m_errors.isEmpty())
        onBeforeCompleted();
    Result result{m_scene, m_sourceUrl, m_warnings, m_errors, job};
    QObject *receiver = m_context ? m_context.data() : this;
    // Cleared first, or reset() would delete the scene that the result carries.
    m_scene = nullptr; // handed to the delivery
    reset();
    XDispatch::runInContext(receiver, [self = QPointer<MvDocumentReader>(this), result] {
        if (self)
            self->deliver(result);
        else if (result.scene)
            result.scene->deleteLater();
    });
}

void MvDocumentReader::deliver(const Result &result)
{
    // stop() may have come after the job ended: a stopped read still reports nothing.
    const bool wasStopped = isStopped(result.job);
    // Checked in this order so that a stopped read emits no failure, even if errors were recorded
    // while it was winding down.
    if (wasStopped || !result.errors.isEmpty() || !result.scene) {
        if (result.scene)
            result.scene->deleteLater();
        // A scene destroyed by someone else on the way is a failure too, never an empty success.
        const QStringList errors = !result.errors.isEmpty()
                                       ? result.errors
                                       : QStringList(QStringLiteral("can't create scene"));
        if (!wasStopped)
            Q_EMIT failed(result.url, result.warnings, errors);
    } else {
        // From here the QML engine may collect the scene once no script refers to it. Failed and
        // stopped reads never get this far and delete theirs explicitly.
        QQmlEngine::setObjectOwnership(result.scene, QQmlEngine::JavaScriptOwnership);
        Q_EMIT completed(result.scene, result.url, result.warnings);
    }
    Q_EMIT stopped();
}

void MvDocumentReader::reset()
{
    // The subclass lets go of its state first, before the scene it may point into is scheduled for
    // deletion.
    onReset();
    if (m_scene) {
        // This runs on the queue's thread; deleteLater() leaves the deletion to the thread the
        // scene lives in.
        m_scene->deleteLater();
        m_scene = nullptr;
    }
    m_sourceUrl.clear();
    m_context.clear();
    m_warnings.clear();
    m_errors.clear();
}

void MvDocumentReader::pruneWorkingFolder() const
{
    const QDir folder(workingFolder().toLocalFile());
    // Newest first; links are never followed, let alone pruned.
    const QFileInfoList entries =
        folder.entryInfoList({QStringLiteral("*.dir")},
                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                             QDir::Time);
    // Counts only folders that no open document holds. With KeptDataFolders at 5, one held folder
    // and eight others, the five newest of the eight stay, three go, and the held one is not
    // counted.
    int kept = 0;
    for (const QFileInfo &entry : entries) {
        // The folders of open documents stay whatever their age: their media are in use.
        if (MvDataFolderRegistry::isHeld(entry.absoluteFilePath()))
            continue;
        if (kept < KeptDataFolders) {
            ++kept;
            continue;
        }
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

QUrl MvDocumentReader::dataFolderFor(const QUrl &url) const
{
    const QUrl base = workingFolder();
    // Made from the URL, not the content, so reading the same document again reuses its folder. If
    // that one is held, the names tried next are "<md5>-1.dir", "<md5>-2.dir" and so on up to
    // "<md5>-99.dir".
    const QString digest = XS::md5(url.toString());
    QUrl folder;
    for (int copy = 0; copy < MaxFolderCopies; ++copy) {
        const QString name = copy == 0 ? digest : QStringLiteral("%1-%2").arg(digest).arg(copy);
        // Resolving needs the base to end in "/": ".../docs/" gives ".../docs/<md5>.dir/", while
        // ".../docs" would lose its last part and give ".../<md5>.dir/".
        folder = base.resolved(QUrl(name + QStringLiteral(".dir/")));
        // A document read again while its first copy is open must not empty that copy's media.
        if (!MvDataFolderRegistry::isHeld(folder.toLocalFile()))
            break;
    }
    return folder;
}

// ---- subclass services --------------------------------------------------------------------------

QString MvDocumentReader::locationText() const
{
    return {};
}

void MvDocumentReader::addError(const QString &text)
{
    qWarning().noquote() << "[FAIL]" << text << locationText();
    // Each text is listed once though logged every time. One entry is enough to make shouldStop()
    // true and the outcome a failure.
    if (!m_errors.contains(text))
        m_errors.append(text);
}

void MvDocumentReader::setOnlyError(const QString &text)
{
    m_errors.clear();
    addError(text);
}

void MvDocumentReader::addWarning(const QString &text)
{
    qWarning().noquote() << "[SKIP]" << text << locationText();
    if (!m_warnings.contains(text))
        m_warnings.append(text);
}

bool MvDocumentReader::shouldStop() const
{
    // True after a stop or after the first error; warnings do not end a read.
    return isStopped(m_currentJob) || !m_errors.isEmpty();
}

void MvDocumentReader::reportProgress(int done, int total)
{
    // A total not known yet says nothing about the share.
    if (total <= 0)
        return;
    const double phase = qBound(0.0, double(done) / double(total), 1.0);
    // While unpacking (base 0, span 0.3), 50 of 100 gives 0.15, sent as 150000 of 1000000. In the
    // parse after it (base 0.3, span 0.7), 1 of 2 gives 0.65.
    const double share = m_progressBase + m_progressSpan * phase;
    // Counts start again at 0 in each phase, and repeated or falling values are dropped here, so
    // listeners see the share only grow.
    if (share <= m_lastProgress)
        return;
    m_lastProgress = share;
    // A read with a single phase passes its own counts through unscaled.
    if (m_progressBase == 0 && m_progressSpan == 1) {
        Q_EMIT progress(done, total);
        return;
    }
    constexpr int Scale = 1000000;
    Q_EMIT progress(qRound(share * Scale), Scale);
}

void MvDocumentReader::openScene()
{
    if (m_sceneOpened || !m_scene || shouldStop())
        return;
    m_sceneOpened = true;
    QObject *receiver = m_context ? m_context.data() : this;
    // Copied so that the delivery checks the read it belongs to, not whichever job is current by
    // then.
    const quint64 job = m_currentJob;
    XDispatch::runInContext(receiver, [self = QPointer<MvDocumentReader>(this),
                                       scene = QPointer<MvSceneModel>(m_scene), url = m_sourceUrl, job] {
        // A read stopped meanwhile hands nothing out: its scene goes with the read.
        if (self && scene && !self->isStopped(job))
            Q_EMIT self->opened(scene, url);
    });
    waitWhileLaterPagesHeld();
}

void MvDocumentReader::setProgressPhase(double base, double span)
{
    m_progressBase = base;
    m_progressSpan = span;
}

bool MvDocumentReader::runOnMainQueue(const std::function<void()> &task)
{
    auto call = std::make_shared<MvMainThreadCall>(task);
    {
        QMutexLocker locker(&m_mutex);
        // Checked under the lock that stop() takes before it cancels, so no call can start
        // unnoticed after a stop.
        if (isStopped(m_currentJob))
            return false;
        m_mainCall = call;
    }
    // Run without the lock, so that stop() can take it and cancel the call, and the task itself
    // may use methods that lock.
    const bool ran = call->exec();
    QMutexLocker locker(&m_mutex);
    m_mainCall.reset();
    return ran;
}

MvPageModel *MvDocumentReader::createPageModel(MvSceneModel *scene)
{
    MvPageModel *page = nullptr;
    if (scene)
        runOnMainQueue([&] { page = scene->insertPage(-1, {}); });
    return page;
}

MvItemModel *MvDocumentReader::createItemModel(MvPageModel *page, MvModuleItem::Type type)
{
    const QList<MvItemModel *> items = createItemModels(page, {type});
    // The list is empty after a stop or without a page, and its first entry is null if the module
    // cannot make the type; callers get null in each case.
    return items.isEmpty() ? nullptr : items.first();
}

QList<MvItemModel *> MvDocumentReader::createItemModels(MvPageModel *page,
                                                        const QList<MvModuleItem::Type> &types,
                                                        const ItemFiller &fill)
{
    QList<MvItemModel *> items;
    if (!page)
        return items;
    items.reserve(types.size());
    // Each hand-off makes items until its time is up, so a page of thousands of items costs a
    // few hand-offs and no long freeze.
    while (items.size() < types.size()) {
        const bool ran = runOnMainQueue([&] {
            QElapsedTimer clock;
            clock.start();
            do {
                // The list's size is the index of the item being made, so it must not grow before
                // fill() has run. The loop tests the clock only after an item, so each hand-off
                // makes at least one, however slow.
                MvItemModel *item = m_module ? m_module->createItemModel(types.at(items.size()), page, {})
                                             : nullptr;
                if (item) {
                    item->setZ(page->items()->nextZOrder());
                    page->items()->append(item);
                }
                if (fill)
                    fill(items.size(), item);
                // Nulls are appended too, to keep indexes in step with `types`: if the second of
                // three types cannot be made, the list is item, null, item.
                items.append(item);
            } while (items.size() < types.size() && clock.elapsed() < BatchMs);
        });
        // After a stop the list is shorter than `types`, so callers must not index it by the types
        // they asked for.
        if (!ran)
            break;
    }
    return items;
}

bool MvDocumentReader::unzip(const QString &zipPath, const QString &targetFolder)
{
    MvArchive archive;
    return unzip(zipPath, targetFolder, &archive, QString(), nullptr);
}

QString MvDocumentReader::unzipError(const QString &zipPath, const QString &targetFolder, const QString &reason)
{
    return QStringLiteral("can not unzip %1 to %2, error: %3")
        .arg(zipPath, QDir::cleanPath(QFileInfo(targetFolder).absoluteFilePath()), reason);
}

bool MvDocumentReader::unzip(const QString &zipPath, const QString &targetFolder, MvArchive *archive,
                             const QString &held, qint64 *heldIndex)
{
    // Both callbacks refer to this reader, so an archive that the caller keeps must not be used
    // after the reader is gone.
    archive->setStopCheck([this] { return isStopped(m_currentJob); });
    archive->setProgress([this](qint64 done, qint64 total) { reportProgress(int(done), int(total)); });
    // Opened before the target folder is touched, so an archive that cannot be opened leaves the
    // folder's content as it was.
    if (!archive->openForReading(zipPath)) {
        addError(QStringLiteral("can not open zip %1, error: %2").arg(zipPath, archive->errorString()));
        return false;
    }
    // A link in place of the folder is removed as a link: emptying it would empty its target.
    const QFileInfo target(targetFolder);
    if (target.isSymLink())
        QFile::remove(targetFolder);
    else
        QDir(targetFolder).removeRecursively();
    XS::makePath(targetFolder);
    setProgressPhase(0, UnpackShare);
    if (!archive->extractTo(targetFolder, m_limits, held, heldIndex)) {
        addError(unzipError(zipPath, targetFolder, archive->errorString()));
        // What a refused archive left (a bomb's first entries) must not stay behind as a data
        // folder: nothing will read it, and it can be large.
        QDir(targetFolder).removeRecursively();
        return false;
    }
    // What follows (the parse) fills the rest of the share.
    setProgressPhase(UnpackShare, 1 - UnpackShare);
    qInfo().noquote() << "[DONE] unpack" << zipPath;
    return true;
}

QUrl MvDocumentReader::resolveDataFile(const QString &name)
{
    QString reason;
    const QUrl url = MvSafePath::resolveUrl(m_dataFolder.toLocalFile(), name, &reason);
    // Only a warning, so the read goes on without this medium.
    if (url.isEmpty())
        addWarning(QStringLiteral("media name refused: %1 (%2)").arg(name, reason));
    return url;
}
