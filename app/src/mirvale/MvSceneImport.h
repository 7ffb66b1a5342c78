#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "MvCanvasView.h"
#include "MvPageModel.h"
#include "XDispatch.h"

#include <functional>  // for std::function

class MvImageModel;
class MvSceneModel;
class QJSEngine;
class QQmlEngine;
class XCommand;
class XTransaction;

// Brings imported material into the canvas's scene as one undo step each: page models made by a
// document reader (importPages) and page images made by a converter (importDocument). It also
// reads and writes the short CSV lists of the classroom widgets, and owns the background copies
// of files into the temporary folder (cloneFile), so that pending copies die with it.
//
// One instance per process (instance()), deleted at application shut-down.
class MvSceneImport : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLSceneImport)
    QML_SINGLETON

    Q_PROPERTY(MvCanvasView *canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)

public:
    using Factory = std::function<MvSceneImport *()>;
    using CloneDone = std::function<void(const QUrl &copy)>;

    // The one instance, made on first use by the factory (when one is given the first time) or
    // with no parent.
    static MvSceneImport *instance(const Factory &factory = {});
    static MvSceneImport *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    ~MvSceneImport() override;

    MvCanvasView *canvas() const { return m_canvas; }
    void setCanvas(MvCanvasView *canvas);

    // Moves the pages into the canvas's scene after its current page ("Import Pages"); an empty
    // current page is replaced. callback() once the pages are in, before the images are copied.
    Q_INVOKABLE void importPages(const QList<MvPageModel *> &pageModels, bool autoFit,
                                 const QJSValue &callback);
    // One page per image after the current page ("Import document"); callback(pages).
    Q_INVOKABLE void importDocument(const QList<QUrl> &pageUrls, const QString &folderName,
                                    bool lockDocument, bool isNoCoordinator,
                                    bool fitReferenceZone, const QJSValue &callback);

    // The first field of every line; empty when the file cannot be read.
    Q_INVOKABLE QStringList loadCSV(const QUrl &url) const;
    // The entries with "," between them and "\n" after every newline-th one.
    Q_INVOKABLE void saveCSV(const QUrl &url, const QStringList &data, int newline) const;

    // Copies the file of `url` into the temporary folder on a background task and calls done on
    // the main thread with the copy's URL, or an empty URL on failure. With `image`, an SVG is
    // rasterised at `size` (clamped) into a PNG. Without force, a file already in the temporary
    // folder is its own working copy. done is called exactly once while this object lives.
    void cloneFile(const QUrl &url, const QSizeF &size, bool image, bool force, CloneDone done);

Q_SIGNALS:
    void canvasChanged();
    void insertImageFailed(const QUrl &url);

private:
    explicit MvSceneImport(QObject *parent = nullptr);

    bool canImport() const;
    void cloneImagesOf(const QList<MvPageModel *> &pages, XCommand *command);
    void applyImageCopy(MvImageModel *image, const QUrl &oldUrl, const QUrl &copy,
                        const QPointer<XCommand> &command, int retries);
    // Drops the running document import: pending page tasks go, its transaction is reverted.
    void abandonDocumentImport();
    void importDocumentPage(const QUrl &url, const QVariantMap &hints, const QString &folderName);
    void commitDocumentImport(const QJSValue &callback);
    bool documentImportIsCurrent() const;

    QPointer<MvCanvasView> m_canvas;
    XDispatchPtr m_queue;
    QList<QPointer<MvPageModel>> m_importedPages;
    int m_firstPageIndex = -1;
    int m_startPageIndex = -1;
    QPointer<XTransaction> m_documentTransaction;
    QPointer<MvSceneModel> m_documentScene;
};
