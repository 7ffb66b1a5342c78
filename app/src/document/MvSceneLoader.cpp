/*
 * Owns the scene on show and runs the jobs that read a document into it, write it out or delete
 * its files. A load goes from a format check to a reader whose signals come back to the loader;
 * the reader may show its scene early, and the scene it replaced is then kept aside until the read
 * ends. A save takes the same path through a writer, but waits while the scene on show is still
 * being read. At most one reader and one writer are current, and job numbers tell their reports
 * from those of superseded ones. Loads and saves need a module first, and their outcomes reach
 * both signals and a script callback.
 */
#include "MvSceneLoader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QQmlEngine>

#include <utility> // for exchange

#include "MvDocumentFormats.h"
#include "MvDocumentReader.h"
#include "MvDocumentRemover.h"
#include "MvDocumentWriter.h"
#include "MvIwbWriter.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XCommand.h"
#include "XCommandStack.h"
#include "XEnvironment.h"

namespace {

// Why a save asked for while a document was still being read fails when that read does.
const QString AbandonedOpening = QStringLiteral("the document did not finish opening");

// QSizeF compares fuzzily.
bool sameSize(const QSizeF &a, const QSizeF &b)
{
    // A change within that tolerance counts as none, so the size setters return without a signal
    // and without fitting pages.
    return a == b;
}

// The progress as a value from 0 to 1: 3 of 12 gives 0.25, 15 of 12 is held at 1, and a total of 0
// gives 0 instead of a division by zero.
qreal shareDone(int done, int total)
{
    if (total <= 0)
        return 0;
    return qBound(0.0, qreal(done) / qreal(total), 1.0);
}

} // namespace

MvSceneLoader::MvSceneLoader(QObject *parent)
    : QObject(parent)
{
}

MvSceneLoader::~MvSceneLoader()
{
    // Pending callbacks die uncalled; the jobs are stopped by their own destructors. Scenes go
    // with the loader, their parent: none is put back on show.
    disconnect(m_arrivingPages);
    // With this pointer null, dropReader() skips endOpening(), which would call setScene() and
    // emit signals in the middle of destruction.
    m_openedScene = nullptr;
    m_previousScene = nullptr;
    dropReader();
    dropWriter();
}

// ---- properties ---------------------------------------------------------------------------------

XCommandStack *MvSceneLoader::commandStack() const
{
    return m_commandStack;
}

MvModule *MvSceneLoader::module() const
{
    return m_module;
}

MvSceneModel *MvSceneLoader::scene() const
{
    return m_scene;
}

void MvSceneLoader::setCommandStack(XCommandStack *stack)
{
    if (m_commandStack == stack)
        return;
    m_commandStack = stack;
    Q_EMIT commandStackChanged();
    if (m_scene)
        m_scene->setCommandStack(stack);
}

// Changing the module replaces the scene with a new empty one from that module. While QML is still
// assigning the first property values nothing is made; componentComplete() does it once, when they
// are all in place.
void MvSceneLoader::setModule(MvModule *module)
{
    if (m_module == module)
        return;
    m_module = module;
    Q_EMIT moduleChanged();
    if (m_componentCompleted)
        reset();
}

// Takes ownership of `scene` and deletes the one shown before. A caller that wants to keep the old
// scene must set m_scene to null first, as onReaderOpened() and takeScene() do. Null is allowed
// and leaves the loader without a scene.
void MvSceneLoader::setScene(MvSceneModel *scene)
{
    if (m_scene == scene)
        return;
    // The read still fills the scene it opened: it stops before the scene goes, and the scene
    // it replaced goes too, since another one takes the place of both.
    if (m_openedScene && m_openedScene == m_scene) {
        // Taken out before the read is abandoned, since endOpening(true) deletes whatever is still
        // kept aside, and `scene` may be that very scene.
        MvSceneModel *previous = m_previousScene;
        m_previousScene = nullptr;
        // True leaves the half-read scene in m_scene, so the block below disposes of it like any
        // other old scene. False would put the earlier scene back through a nested setScene().
        abandonOpening(true);
        if (previous && previous != scene)
            previous->deleteLater();
    }
    if (MvSceneModel *old = m_scene) {
        old->setCommandStack(nullptr);
        m_scene = nullptr;
        // Deletion waits for the event loop, because callers and receivers may still hold the old
        // scene until sceneChanged() is emitted below.
        old->deleteLater();
    }
    // The undo history was made on the old scene and must not be applied to the new one.
    clearCommandStack();
    // The member is set directly: setModule() would call reset() and replace the scene that is
    // just being installed.
    if (scene && scene->module() && scene->module() != m_module) {
        // The scene's own registry makes its pages and items; a later reset must use it too.
        m_module = scene->module();
        Q_EMIT moduleChanged();
    }
    m_scene = scene;
    if (!scene) {
        Q_EMIT sceneChanged();
        return;
    }
    // While shown, the scene belongs to the loader: the QML engine may not collect it, and the
    // parent deletes it. takeScene() reverses both.
    QQmlEngine::setObjectOwnership(scene, QQmlEngine::CppOwnership);
    scene->setParent(this);
    scene->setCommandStack(m_commandStack);
    Q_EMIT sceneChanged();
}

void MvSceneLoader::setViewport(const QSizeF &viewport)
{
    if (sameSize(m_viewport, viewport))
        return;
    m_viewport = viewport;
    Q_EMIT viewportChanged();
    // An empty viewport is stored and announced, but applyViewport() then leaves the scene as it
    // is.
    applyViewport(m_scene);
}

void MvSceneLoader::setCanvasSize(const QSizeF &size)
{
    if (sameSize(m_canvasSize, size))
        return;
    m_canvasSize = size;
    Q_EMIT canvasSizeChanged();
    applyViewport(m_scene);
}

QStringList MvSceneLoader::iwbLeftOutKinds(MvSceneModel *scene) const
{
    return MvIwbWriter::leftOutKinds(scene);
}

QStringList MvSceneLoader::iwbLeftOutKinds() const
{
    return MvIwbWriter::leftOutKinds(scene());
}

void MvSceneLoader::classBegin()
{
}

void MvSceneLoader::componentComplete()
{
    // From here on a change of module makes a new scene at once. A scene assigned before this
    // point is kept.
    m_componentCompleted = true;
    if (!m_scene)
        reset();
}

// ---- scene hand-over ----------------------------------------------------------------------------

MvSceneModel *MvSceneLoader::takeScene(QObject *parent)
{
    // Half a document is never handed out: a read still filling the scene gives way to the
    // scene shown before it, which is handed out instead (as it would have been before the read
    // showed anything).
    if (m_openedScene && m_openedScene == m_scene)
        abandonOpening(false);
    // The history goes before the scene does, so no undo can change a scene that someone else now
    // owns.
    clearCommandStack();
    MvSceneModel *scene = m_scene;
    if (scene) {
        // With a null parent the engine may collect the scene once no script refers to it; with a
        // parent, the parent keeps it alive and deletes it.
        scene->setParent(parent);
        QQmlEngine::setObjectOwnership(scene, QQmlEngine::JavaScriptOwnership);
        // Cleared by hand, as setScene(nullptr) would delete the scene being handed out.
        m_scene = nullptr;
        Q_EMIT sceneChanged();
    }
    return scene;
}

MvSceneModel *MvSceneLoader::takeScene()
{
    return takeScene(nullptr);
}

// Shows a new empty scene made by the module. Without a module, or when the module makes none, the
// loader ends up with no scene.
void MvSceneLoader::reset()
{
    clearCommandStack();
    MvSceneModel *scene = nullptr;
    if (m_module) {
        scene = m_module->createSceneModel(this);
        if (scene) {
            scene->setCreator(documentCreator());
            if (!m_viewport.isEmpty())
                scene->setViewport(m_viewport);
            // Sent while scene() still returns the old scene, so a receiver can prepare the new
            // one before it is shown.
            Q_EMIT newCompleted(scene);
        } else {
            qWarning() << "[FAIL] reset: the module made no scene";
        }
    }
    setScene(scene);
}

bool MvSceneLoader::canRead(const QString &fileName) const
{
    return MvDocumentFormats::hasReader(MvDocumentFormats::readerFormat(QFileInfo(fileName)));
}

QString MvSceneLoader::documentCreator()
{
    const QString creator = XEnvironment::varDeviceChoice(QStringLiteral("document.creator")).toString();
    return creator.isEmpty() ? QCoreApplication::applicationName() : creator;
}

// ---- load ---------------------------------------------------------------------------------------

void MvSceneLoader::load(const QUrl &url, const QJSValue &callback)
{
    // Sent before the checks, so a load refused by one of them still reports started, failed and
    // stopped in that order. Such a refusal leaves a read already running untouched, because
    // dropReader() is first reached in startReader().
    Q_EMIT loadStarted();
    const XQmlCallback done = makeCallback(callback);
    if (!m_module)
        return failLoad(done, url, QStringLiteral("module not specified"));
    if (!url.isLocalFile())
        return failLoad(done, url, QStringLiteral("url is not local file: %1").arg(url.toString()));
    const QFileInfo file(url.toLocalFile());
    if (!file.isFile() || !file.isReadable())
        return failLoad(done, url, QStringLiteral("file is not readable: %1").arg(file.absoluteFilePath()));
    MvDocumentReader *reader =
        MvDocumentFormats::createReader(MvDocumentFormats::readerFormat(file), this);
    if (!reader)
        return failLoad(done, url, QStringLiteral("file type is not supported: %1").arg(file.absoluteFilePath()));
    startReader(reader, url, done);
}

void MvSceneLoader::load(const QUrl &url)
{
    load(url, QJSValue());
}

// Makes `reader` the current one and starts it. A read still running is stopped, and its callback
// is discarded uncalled.
void MvSceneLoader::startReader(MvDocumentReader *reader, const QUrl &url, const XQmlCallback &callback)
{
    dropReader();
    // Saves that waited for the dropped read must fail now. Left in the list, they would run when
    // the new read completes and write its document to the old address.
    runDeferredSave({AbandonedOpening});
    // The lambdas below carry this number. If a second load makes it 2, a late report carrying 1
    // no longer matches and is ignored.
    const quint64 job = ++m_loadJob;
    m_reader = reader;
    // completed() and failed() come on this thread (the loader is the read's context), so the
    // scene is taken while the reader still offers it. progress() comes from the queue.
    connect(reader, &MvDocumentReader::completed, this,
            [this, job](MvSceneModel *scene, const QUrl &u, const QStringList &warnings) {
                onReaderCompleted(job, scene, u, warnings);
            });
    connect(reader, &MvDocumentReader::opened, this, [this, job](MvSceneModel *scene, const QUrl &u) {
        onReaderOpened(job, scene, u);
    });
    connect(reader, &MvDocumentReader::failed, this,
            [this, job](const QUrl &u, const QStringList &warnings, const QStringList &errors) {
                onReaderFailed(job, u, warnings, errors);
            });
    connect(reader, &MvDocumentReader::progress, this, [this, job](int done, int total) {
        if (job == m_loadJob && m_reader)
            setLoadProgress(shareDone(done, total));
    });
    m_loadCallback = callback;
    setLoadProgress(0);
    Q_EMIT loadingChanged();
    reader->setModule(m_module);
    reader->setLaterPagesHeld(m_laterPagesHeld);
    // Comes last, so that an outcome reported at once finds the connections, the callback and the
    // progress in place.
    reader->start(url, this);
}

// The value is kept for readers started later, and a running one is told immediately.
void MvSceneLoader::setLaterPagesHeld(bool held)
{
    if (m_laterPagesHeld == held)
        return;
    m_laterPagesHeld = held;
    if (m_reader)
        m_reader->setLaterPagesHeld(held);
    Q_EMIT laterPagesHeldChanged();
}

// Stops the current reader without reporting an outcome; does nothing when there is none. The
// callback is lost here, so the completion and failure handlers copy it first. Those callers also
// emit loadingChanged() afterwards.
void MvSceneLoader::dropReader()
{
    MvDocumentReader *reader = m_reader;
    if (!reader)
        return;
    // A read stopped before its end leaves no half document on show: the earlier scene returns.
    if (m_openedScene)
        endOpening(false);
    m_reader = nullptr;
    m_loadCallback = XQmlCallback();
    // Cut off before stop(), so nothing the reader reports while stopping reaches the loader.
    reader->disconnect(this);
    reader->stop();
    reader->deleteLater();
}

// Puts a scene on show while its pages are still arriving. Reports from a superseded read, a null
// scene or a second opening are ignored.
void MvSceneLoader::onReaderOpened(quint64 job, MvSceneModel *scene, const QUrl &url)
{
    if (job != m_loadJob || !m_reader || !scene || m_openedScene)
        return;
    // The scene shown so far is kept aside, not deleted, until the read's outcome.
    MvSceneModel *previous = m_scene;
    if (previous) {
        previous->setCommandStack(nullptr);
        // Otherwise setScene() below would delete the scene that is being kept aside.
        m_scene = nullptr;
    }
    m_previousScene = previous;
    m_openedScene = scene;
    // The count of pages already fitted. It is -1 when applyViewport() had nothing to apply, and
    // pages that arrive later are then left alone.
    m_fittedPages = applyViewport(scene) ? scene->pageCount() : -1;
    if (m_fittedPages >= 0)
        m_arrivingPages = connect(scene, &MvSceneModel::pageCountChanged, this, &MvSceneLoader::fitArrivedPages);
    // The opening state is already complete here, so a receiver of sceneChanged() that takes or
    // replaces the scene can still end the opening properly.
    setScene(scene);
    Q_EMIT loadOpened(scene, url);
}

// Closes the time during which two scenes are held. With `keep` the opened scene stays and the
// earlier one is deleted; without it the earlier one returns, or none if there was none.
void MvSceneLoader::endOpening(bool keep)
{
    disconnect(m_arrivingPages);
    MvSceneModel *opened = m_openedScene;
    MvSceneModel *previous = m_previousScene;
    // Cleared before any scene changes hands: setScene() would otherwise see an opening in
    // progress and abandon it a second time.
    m_openedScene = nullptr;
    m_previousScene = nullptr;
    m_fittedPages = -1;
    if (keep) {
        if (previous)
            previous->deleteLater();
        return;
    }
    if (opened && m_scene == opened) {
        // The earlier scene returns; the half-read one goes (the reader deletes it too).
        setScene(previous);
    } else if (previous) {
        // Another scene has already taken the place of the opened one, so the earlier scene has
        // nowhere to return to.
        previous->deleteLater();
    }
}

void MvSceneLoader::abandonOpening(bool keep)
{
    // A read given up while its scene shows: saves waiting for it write nothing.
    endOpening(keep);
    // Must follow endOpening(): with m_openedScene still set, dropReader() would bring the earlier
    // scene back even when `keep` is true.
    dropReader();
    Q_EMIT loadingChanged();
    runDeferredSave({AbandonedOpening});
}

void MvSceneLoader::fitArrivedPages()
{
    if (!m_openedScene || m_fittedPages < 0)
        return;
    // Fits just the new pages, so the view of earlier ones is not disturbed. If 1 page was fitted
    // and the count is now 4, the pages at 1, 2 and 3 are fitted and the next call starts at 4.
    fitPages(m_openedScene, m_fittedPages);
    m_fittedPages = m_openedScene->pageCount();
}

void MvSceneLoader::onReaderCompleted(quint64 job, MvSceneModel *scene, const QUrl &url,
                                      const QStringList &warnings)
{
    if (job != m_loadJob || !m_reader) {
        // A superseded read never reaches the screen.
        if (scene && scene != m_scene)
            scene->deleteLater();
        return;
    }
    // Copied because dropReader() clears the member.
    const XQmlCallback callback = m_loadCallback;
    // True when this scene has been on show since onReaderOpened(). If not, it is fitted and shown
    // further down, and setScene() deletes the one before it.
    const bool opened = m_openedScene && m_openedScene == scene && m_scene == scene;
    if (opened) {
        fitArrivedPages();
        // Needed before dropReader(), which takes an opening still in progress for a broken-off
        // read and would restore the earlier scene.
        endOpening(true);
    }
    dropReader();
    Q_EMIT loadingChanged();
    if (!opened) {
        applyViewport(scene);
        setScene(scene);
    }
    onLoadFinished(callback, url, warnings, {});
    // Waiting saves start after the load has been reported, now that the scene has all its pages.
    runDeferredSave({});
}

void MvSceneLoader::onReaderFailed(quint64 job, const QUrl &url, const QStringList &warnings,
                                   const QStringList &errors)
{
    if (job != m_loadJob || !m_reader)
        return;
    const XQmlCallback callback = m_loadCallback;
    // If the read had opened its scene, this puts the earlier one back, so receivers of
    // loadFailed() already find it on show.
    dropReader();
    Q_EMIT loadingChanged();
    onLoadFinished(callback, url, warnings, errors);
    runDeferredSave(errors);
}

// It matters here just whether `loadErrors` is empty: if so the saves start, otherwise they fail
// with the fixed text above.
void MvSceneLoader::runDeferredSave(const QStringList &loadErrors)
{
    // The list is emptied before the loop, so a callback that asks for another save can fill it
    // again without disturbing the iteration.
    const QList<DeferredSave> saves = std::exchange(m_deferredSaves, {});
    for (const DeferredSave &save : saves) {
        // What the user saw never finished opening: nothing is written in its name.
        if (!loadErrors.isEmpty())
            failSave(save.callback, save.url, AbandonedOpening);
        else
            startSave(save.url, save.callback);
    }
}

// Reports the outcome in a fixed order: the completed or failed signal, loadStopped(), then the
// callback. Errors alone decide failure; a load with warnings still succeeds. The callback gets
// true or false, the url and the warnings, and on failure the errors as well.
void MvSceneLoader::onLoadFinished(const XQmlCallback &callback, const QUrl &url,
                                   const QStringList &warnings, const QStringList &errors)
{
    if (!errors.isEmpty()) {
        qWarning().noquote() << "[FAIL] load url:" << url.toString() << "errors:"
                             << errors.join(QLatin1Char('\n'));
        Q_EMIT loadFailed(url, warnings, errors);
    } else {
        Q_EMIT loadCompleted(m_scene, url, warnings);
    }
    Q_EMIT loadStopped();
    if (errors.isEmpty())
        callback.call({true, url, warnings});
    else
        callback.call({false, url, warnings, errors});
}

void MvSceneLoader::failLoad(const XQmlCallback &callback, const QUrl &url, const QString &error)
{
    onLoadFinished(callback, url, {}, {error});
}

// ---- save ---------------------------------------------------------------------------------------

void MvSceneLoader::save(const QUrl &url, const QJSValue &callback)
{
    // Sent even when the save is put off; its outcome then follows once the read has ended.
    Q_EMIT saveStarted();
    const XQmlCallback done = makeCallback(callback);
    // A read that has not opened its scene yet does not delay the save: the scene on show is then
    // still the complete earlier one.
    if (m_openedScene && m_openedScene == m_scene && m_reader) {
        // The scene on show is still being read: the save waits for every page. As with saves
        // that overlap, only the latest one asked for is made.
        m_deferredSaves = {DeferredSave{url, done}};
        return;
    }
    startSave(url, done);
}

void MvSceneLoader::startSave(const QUrl &url, const XQmlCallback &done)
{
    if (!m_module)
        return failSave(done, url, QStringLiteral("module not specified"));
    if (!m_scene)
        return failSave(done, url, QStringLiteral("scene not specified"));
    // An invalid url, as save() without arguments passes, means the place the scene came from.
    const QUrl target = url.isValid() ? url : m_scene->sourceUrl();
    if (!target.isLocalFile())
        return failSave(done, target, QStringLiteral("url is not local file: %1").arg(target.toString()));
    const QFileInfo file(target.toLocalFile());
    m_scene->setCreator(documentCreator());
    MvDocumentWriter *writer =
        MvDocumentFormats::createWriter(MvDocumentFormats::writerFormat(file), this);
    if (!writer)
        return failSave(done, target, QStringLiteral("file type is not supported: %1").arg(file.absoluteFilePath()));
    startWriter(writer, target, done);
}

void MvSceneLoader::save(const QUrl &url)
{
    save(url, QJSValue());
}

void MvSceneLoader::save()
{
    save(QUrl(), QJSValue());
}

// Makes `writer` the current one. A save still running is stopped and its callback is discarded
// uncalled.
void MvSceneLoader::startWriter(MvDocumentWriter *writer, const QUrl &url, const XQmlCallback &callback)
{
    dropWriter();
    const quint64 job = ++m_saveJob;
    m_writer = writer;
    // The writer reports from its queue's thread: these arrive queued, possibly after a newer
    // save has started, hence the job number.
    connect(writer, &MvDocumentWriter::completed, this,
            [this, job](MvSceneModel *, const QUrl &u, const QStringList &warnings) {
                onWriterFinished(job, u, warnings, {});
            });
    connect(writer, &MvDocumentWriter::failed, this,
            [this, job](MvSceneModel *, const QUrl &u, const QStringList &warnings,
                        const QStringList &errors) { onWriterFinished(job, u, warnings, errors); });
    connect(writer, &MvDocumentWriter::progress, this, [this, job](int done, int total) {
        if (job == m_saveJob && m_writer)
            setSaveProgress(shareDone(done, total));
    });
    m_saveCallback = callback;
    // This and the next three lines record which scene is written and where its undo history
    // stands, for historyIsAsSaved() to compare when the writer is done.
    m_savedScene = m_scene;
    m_savedIndex = m_commandStack ? m_commandStack->index() : 0;
    m_savedCount = m_commandStack ? m_commandStack->count() : 0;
    m_savedTop = m_commandStack ? m_commandStack->command(m_savedIndex - 1) : nullptr;
    setSaveProgress(0);
    Q_EMIT savingChanged();
    writer->start(m_scene, url);
}

// The counterpart of dropReader(): the member is cleared and the signals are cut before the writer
// is stopped.
void MvSceneLoader::dropWriter()
{
    MvDocumentWriter *writer = m_writer;
    if (!writer)
        return;
    m_writer = nullptr;
    m_saveCallback = XQmlCallback();
    writer->disconnect(this);
    writer->stop();
    writer->deleteLater();
}

void MvSceneLoader::onWriterFinished(quint64 job, const QUrl &url, const QStringList &warnings,
                                     const QStringList &errors)
{
    // Drops a report that was queued before its writer was replaced or dropped.
    if (job != m_saveJob || !m_writer)
        return;
    const XQmlCallback callback = m_saveCallback;
    dropWriter();
    Q_EMIT savingChanged();
    onSaveFinished(callback, url, warnings, errors);
}

void MvSceneLoader::onSaveFinished(const XQmlCallback &callback, const QUrl &url,
                                   const QStringList &warnings, const QStringList &errors)
{
    if (!errors.isEmpty()) {
        // The undo history stays: the edits are still only in memory.
        qWarning().noquote() << "[FAIL] save url:" << url.toString() << "errors:"
                             << errors.join(QLatin1Char('\n'));
        Q_EMIT saveFailed(url, warnings, errors);
    } else {
        // Edits made while the writer ran may not be in the file, so their undo steps are kept.
        if (historyIsAsSaved())
            clearCommandStack();
        Q_EMIT saveCompleted(m_scene, url, warnings);
    }
    Q_EMIT saveStopped();
    if (errors.isEmpty())
        callback.call({true, url, warnings});
    else
        callback.call({false, url, warnings, errors});
}

// Whether nothing was done or undone since the save began. Index and count are not enough: at 3
// and 3, one undo followed by a new edit can give 3 and 3 again, but the command at position 2 is
// then a different one.
bool MvSceneLoader::historyIsAsSaved() const
{
    if (!m_commandStack || m_savedScene != m_scene)
        return false;
    return m_commandStack->index() == m_savedIndex && m_commandStack->count() == m_savedCount
           && m_commandStack->command(m_savedIndex - 1) == m_savedTop.data();
}

void MvSceneLoader::failSave(const XQmlCallback &callback, const QUrl &url, const QString &error)
{
    onSaveFinished(callback, url, {}, {error});
}

// ---- remove -------------------------------------------------------------------------------------

void MvSceneLoader::remove(const QUrl &url, const QJSValue &callback)
{
    const XQmlCallback done = makeCallback(callback);
    QUrl target = url;
    if (!target.isValid() && m_scene)
        target = m_scene->sourceUrl();
    if (!target.isLocalFile())
        return finishRemove(done, target, {}, {QStringLiteral("url is not local file: %1").arg(target.toString())});

    // A scene without a local source gives an empty string and is therefore kept, whatever is
    // removed.
    const QString source = m_scene ? m_scene->sourceUrl().toLocalFile() : QString();
    // Runs to its end here, so the callback is called before remove() returns. On errors the open
    // scene stays.
    const MvDocumentRemover::Result result = MvDocumentRemover::remove(target.toLocalFile());
    if (!result.errors.isEmpty())
        return finishRemove(done, target, result.warnings, result.errors);
    // Only the document that is open goes; any other scene keeps the user's work.
    if (!source.isEmpty() && result.covers(source))
        reset();
    finishRemove(done, target, result.warnings, {});
}

void MvSceneLoader::remove(const QUrl &url)
{
    remove(url, QJSValue());
}

void MvSceneLoader::remove()
{
    remove(QUrl(), QJSValue());
}

// Unlike loads and saves, a removal emits no signals of its own for the outcome; the callback is
// the one report besides the log.
void MvSceneLoader::finishRemove(const XQmlCallback &callback, const QUrl &url,
                                 const QStringList &warnings, const QStringList &errors)
{
    if (!errors.isEmpty()) {
        qWarning().noquote() << "[FAIL] remove url:" << url.toString() << "errors:"
                             << errors.join(QLatin1Char('\n'));
        callback.call({false, url, warnings, errors});
    } else {
        callback.call({true, url, warnings});
    }
}

// ---- helpers ------------------------------------------------------------------------------------

XQmlCallback MvSceneLoader::makeCallback(const QJSValue &callback)
{
    return XQmlCallback(callback, qmlEngine(this));
}

void MvSceneLoader::setLoadProgress(qreal progress)
{
    // qFuzzyCompare() compares relative to the values and is of no use near 0, so both are shifted
    // by 1: going from 0 to 0.25 compares 1 with 1.25.
    if (qFuzzyCompare(1 + m_loadProgress, 1 + progress))
        return;
    m_loadProgress = progress;
    Q_EMIT loadProgressChanged();
}

void MvSceneLoader::setSaveProgress(qreal progress)
{
    if (qFuzzyCompare(1 + m_saveProgress, 1 + progress))
        return;
    m_saveProgress = progress;
    Q_EMIT saveProgressChanged();
}

void MvSceneLoader::clearCommandStack()
{
    if (m_commandStack)
        m_commandStack->clear();
}

// Gives the scene the loader's viewport and fits all its pages. False means nothing was done: no
// scene, no viewport yet, or the scene already has this one.
bool MvSceneLoader::applyViewport(MvSceneModel *scene) const
{
    if (!scene || m_viewport.isEmpty() || sameSize(scene->viewport(), m_viewport))
        return false;
    scene->setViewport(m_viewport);
    fitPages(scene, 0);
    return true;
}

// Fits the pages from index `from` to the last; `scene` must not be null. A `from` at or past the
// page count does nothing.
void MvSceneLoader::fitPages(MvSceneModel *scene, int from) const
{
    // Pages are fitted to the canvas when its size is known, otherwise to the whole viewport.
    const QSizeF reference = m_canvasSize.isEmpty() ? m_viewport : m_canvasSize;
    for (int i = from; i < scene->pageCount(); ++i) {
        MvPageModel *page = scene->page(i);
        // The old limit goes first, so that it does not carry over into the new fit. An empty page
        // has no content to fit and just gets its transform reset.
        page->resetMaxVisibleRect();
        if (page->isEmpty())
            page->resetTransform();
        else
            page->setVisibleRect(page->bestVisibleRect(reference, page->visibleRect()));
    }
}
