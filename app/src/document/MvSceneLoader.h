#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "XQmlCallback.h"

class MvDocumentReader;
class MvDocumentWriter;
class MvModule;
class MvSceneModel;
class XCommand;
class XCommandStack;

Q_MOC_INCLUDE("MvModule.h")
Q_MOC_INCLUDE("MvSceneModel.h")
Q_MOC_INCLUDE("XCommandStack.h")

// The front end through which QML opens, saves, deletes and renews documents. It owns the
// current scene, attaches the command stack to it, and clears that stack whenever it replaces,
// hands out or renews the scene and after a successful save.
//
// The loader never parses or writes files itself: it checks the request, picks a reader or a
// writer by the file's suffix or name (MvDocumentFormats), starts it, and turns its outcome
// into the loader's signals and one call of the JavaScript callback: (true, url, warnings) on
// success, (false, url, warnings, errors) on failure. A request refused at once is reported
// before the call returns.
//
// One reader and one writer run at a time: a second load or save stops the first, whose
// callback is then never called, so two documents never mix. A load replaces the scene only on
// success; a failed save leaves the file on disk and the undo history as they were. A save
// empties the undo history only while it still is what was saved: edits made while the file was
// being written, or another scene taken up meanwhile, keep theirs.
//
// A reader may open its scene before the end of the read (the first page complete, the others
// following): the loader then shows that scene at once and keeps the one shown before until the
// outcome, so a failed or superseded read still puts the earlier scene back. Until the outcome
// the loader stays loading; a save asked for meanwhile waits for the outcome, so it writes every
// page, and fails when the read does.
//
// Main thread only.
class MvSceneLoader : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(MVLSceneLoader)
    Q_PROPERTY(XCommandStack *commandStack READ commandStack WRITE setCommandStack NOTIFY commandStackChanged)
    Q_PROPERTY(MvModule *module READ module WRITE setModule NOTIFY moduleChanged)
    Q_PROPERTY(MvSceneModel *scene READ scene WRITE setScene NOTIFY sceneChanged)
    Q_PROPERTY(QSizeF viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    Q_PROPERTY(QSizeF canvasSize READ canvasSize WRITE setCanvasSize NOTIFY canvasSizeChanged)
    // True from the start of a read until its outcome is known; likewise for writing.
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
    // The share of the running read or write done so far, 0 to 1 (pages or entries done of the
    // total); 0 while the total is not known yet.
    Q_PROPERTY(qreal loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(qreal saveProgress READ saveProgress NOTIFY saveProgressChanged)
    // While true, a read that shows its first page early goes no further than that page, until
    // this turns false again (the read then goes on); it still stops or fails as usual.
    Q_PROPERTY(bool laterPagesHeld READ laterPagesHeld WRITE setLaterPagesHeld NOTIFY laterPagesHeldChanged)

public:
    explicit MvSceneLoader(QObject *parent = nullptr);
    ~MvSceneLoader() override;

    XCommandStack *commandStack() const;
    void setCommandStack(XCommandStack *stack);
    MvModule *module() const;
    void setModule(MvModule *module);
    MvSceneModel *scene() const;
    void setScene(MvSceneModel *scene);
    QSizeF viewport() const { return m_viewport; }
    void setViewport(const QSizeF &viewport);
    QSizeF canvasSize() const { return m_canvasSize; }
    void setCanvasSize(const QSizeF &size);

    bool isLoading() const { return m_reader != nullptr; }
    bool isSaving() const { return m_writer != nullptr; }
    qreal loadProgress() const { return m_loadProgress; }
    qreal saveProgress() const { return m_saveProgress; }
    bool laterPagesHeld() const { return m_laterPagesHeld; }
    void setLaterPagesHeld(bool held);

    // Hands the current scene to `parent` (may be null) with JavaScript ownership and forgets
    // it; returns it, or null when there is none. The command stack stays attached to it.
    Q_INVOKABLE MvSceneModel *takeScene(QObject *parent);
    Q_INVOKABLE MvSceneModel *takeScene();

    Q_INVOKABLE void load(const QUrl &url, const QJSValue &callback);
    Q_INVOKABLE void load(const QUrl &url);
    // Writes the current scene to `url`, or to its source URL when `url` is empty. The scene's
    // source URL is left alone: callers set it in their callback.
    Q_INVOKABLE void save(const QUrl &url, const QJSValue &callback);
    Q_INVOKABLE void save(const QUrl &url);
    Q_INVOKABLE void save();
    // Deletes a document from disk: an archive or a bare document file, together with the media
    // the bare file names; a whole folder only when it is a data folder this program unpacked.
    // The current scene is renewed when it was read from the removed document.
    Q_INVOKABLE void remove(const QUrl &url, const QJSValue &callback);
    Q_INVOKABLE void remove(const QUrl &url);
    Q_INVOKABLE void remove();
    // Replaces the current scene by a new empty one made by the module.
    Q_INVOKABLE void reset();
    // The kinds of items of the current scene (or of `scene`) that an IWB file leaves out, as
    // type keys ("TypeMemo", "TypeTable" ...), each once: what to name before an IWB save.
    Q_INVOKABLE QStringList iwbLeftOutKinds(MvSceneModel *scene) const;
    Q_INVOKABLE QStringList iwbLeftOutKinds() const;

    // Whether a file of this name is in a format the program reads (file dialogs offer only
    // those).
    Q_INVOKABLE bool canRead(const QString &fileName) const;

    void classBegin() override;
    void componentComplete() override;

    // The creator written into documents: the option "document.creator", else the application
    // name.
    static QString documentCreator();

Q_SIGNALS:
    void commandStackChanged();
    void moduleChanged();
    void viewportChanged();
    void canvasSizeChanged();
    void sceneChanged();
    void newCompleted(MvSceneModel *scene);
    void loadStarted();
    void loadStopped();
    // The scene being read is shown: its first page is complete, the others follow.
    void loadOpened(MvSceneModel *scene, const QUrl &url);
    void loadCompleted(MvSceneModel *scene, const QUrl &url, const QStringList &warnings);
    void loadFailed(const QUrl &url, const QStringList &warnings, const QStringList &errors);
    void saveStarted();
    void saveStopped();
    void saveCompleted(MvSceneModel *scene, const QUrl &url, const QStringList &warnings);
    void saveFailed(const QUrl &url, const QStringList &warnings, const QStringList &errors);
    void loadingChanged();
    void savingChanged();
    void loadProgressChanged();
    void saveProgressChanged();
    void laterPagesHeldChanged();

private:
    XQmlCallback makeCallback(const QJSValue &callback);
    void startReader(MvDocumentReader *reader, const QUrl &url, const XQmlCallback &callback);
    void startSave(const QUrl &url, const XQmlCallback &done);
    void startWriter(MvDocumentWriter *writer, const QUrl &url, const XQmlCallback &callback);
    void dropReader();
    void dropWriter();
    void onReaderOpened(quint64 job, MvSceneModel *scene, const QUrl &url);
    // The early-opened scene stays (true) or gives way to the one shown before it.
    void endOpening(bool keep);
    // Ends the read of a scene already on show, as endOpening(keep), and fails the saves that
    // waited for it.
    void abandonOpening(bool keep);
    void fitArrivedPages();
    void runDeferredSave(const QStringList &loadErrors);
    void onReaderCompleted(quint64 job, MvSceneModel *scene, const QUrl &url, const QStringList &warnings);
    void onReaderFailed(quint64 job, const QUrl &url, const QStringList &warnings, const QStringList &errors);
    void onWriterFinished(quint64 job, const QUrl &url, const QStringList &warnings, const QStringList &errors);
    bool historyIsAsSaved() const;
    void onLoadFinished(const XQmlCallback &callback, const QUrl &url, const QStringList &warnings,
                        const QStringList &errors);
    void onSaveFinished(const XQmlCallback &callback, const QUrl &url, const QStringList &warnings,
                        const QStringList &errors);
    void failLoad(const XQmlCallback &callback, const QUrl &url, const QString &error);
    void failSave(const XQmlCallback &callback, const QUrl &url, const QString &error);
    void finishRemove(const XQmlCallback &callback, const QUrl &url, const QStringList &warnings,
                      const QStringList &errors);
    void setLoadProgress(qreal progress);
    void setSaveProgress(qreal progress);
    void clearCommandStack();
    // Fits the scene's pages to the viewport and canvas when the scene's viewport differs;
    // whether it did.
    bool applyViewport(MvSceneModel *scene) const;
    void fitPages(MvSceneModel *scene, int from) const;

    QPointer<XCommandStack> m_commandStack;
    QPointer<MvModule> m_module;
    QPointer<MvSceneModel> m_scene;
    QSizeF m_viewport;
    QSizeF m_canvasSize;

    MvDocumentReader *m_reader = nullptr;
    bool m_laterPagesHeld = false;
    MvDocumentWriter *m_writer = nullptr;
    XQmlCallback m_loadCallback;
    XQmlCallback m_saveCallback;
    // Each started read and write gets a number; outcomes of an earlier one are ignored.
    quint64 m_loadJob = 0;
    quint64 m_saveJob = 0;
    // What the running save writes: the scene and its history at the start.
    QPointer<MvSceneModel> m_savedScene;
    QPointer<XCommand> m_savedTop;
    int m_savedIndex = 0;
    int m_savedCount = 0;
    // The scene of the running read shown before its end, the scene it replaced, and how many
    // of its pages are fitted to the viewport (-1: they need no fitting).
    QPointer<MvSceneModel> m_openedScene;
    QPointer<MvSceneModel> m_previousScene;
    int m_fittedPages = -1;
    QMetaObject::Connection m_arrivingPages;
    // A save asked for while the opened scene was still being read.
    struct DeferredSave
    {
        QUrl url;
        XQmlCallback callback;
    };
    QList<DeferredSave> m_deferredSaves;
    qreal m_loadProgress = 0;
    qreal m_saveProgress = 0;
    bool m_componentCompleted = false;
};
