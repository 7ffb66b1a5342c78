#include "MvSceneImport.h"

#include "MvBackgroundJob.h"
#include "MvCanvasView.h"
#include "MvImageHelpers.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvSceneModel.h"
#include "MvImageModel.h"
#include "MvSafePath.h"

#include "KelboContext.h"
#include "XCommand.h"
#include "XCommandStack.h"
#include "XQml.h"
#include "XQmlCallback.h"
#include "XS.h"
#include "XTransaction.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QQmlEngine>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace {

QMutex instanceMutex;
MvSceneImport *theInstance = nullptr;

// While another edit is open, a late image copy waits this long before it looks again.
constexpr int CopyRetryMs = 100;
// After this many waits (a minute) the copy is written anyway.
constexpr int CopyRetries = 600;

QDir tempFolder()
{
    return KelboContext::hasInstance() ? KelboContext::instance()->tempDir() : QDir::temp();
}

// A CSV field written so that loadCSV reads it back whole.
QString quotedField(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"'))
        && !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The first field of a CSV line: a quoted field up to its closing quote ("" is one quote), an
// unquoted one up to the first comma.
QString firstField(const QString &line)
{
    if (!line.startsWith(QLatin1Char('"')))
        return line.section(QLatin1Char(','), 0, 0);
    QString field;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('"')) {
            field += c;
        } else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            field += c;
            ++i;
        } else {
            break;
        }
    }
    return field;
}

} // namespace

MvSceneImport::MvSceneImport(QObject *parent)
    : QObject(parent)
    , m_queue(XDispatch::create(QStringLiteral("MvSceneImport"), XDispatch::main()))
{
}

MvSceneImport::~MvSceneImport()
{
    abandonDocumentImport();
    QMutexLocker lock(&instanceMutex);
    if (theInstance == this)
        theInstance = nullptr;
}

MvSceneImport *MvSceneImport::instance(const Factory &factory)
{
    QMutexLocker lock(&instanceMutex);
    if (!theInstance) {
        theInstance = factory ? factory() : new MvSceneImport(nullptr);
        MvSceneImport *made = theInstance;
        XS::initSingleton(made, [made] { delete made; });
    }
    return theInstance;
}

MvSceneImport *MvSceneImport::create(QQmlEngine *, QJSEngine *)
{
    MvSceneImport *object = instance();
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

void MvSceneImport::setCanvas(MvCanvasView *canvas)
{
    if (m_canvas == canvas)
        return;
    m_canvas = canvas;
    Q_EMIT canvasChanged();
}

bool MvSceneImport::canImport() const
{
    return m_canvas && m_canvas->sceneModel() && m_canvas->module();
}

// ---- pages ------------------------------------------------------------------------------------

void MvSceneImport::importPages(const QList<MvPageModel *> &pageModels, bool autoFit,
                                const QJSValue &callback)
{
    if (!callback.isCallable() || !canImport())
        return;
    MvSceneModel *scene = m_canvas->sceneModel();
    const QPointer<MvCanvasView> canvas = m_canvas;
    const int index = m_canvas->pageIndex();
    const QSizeF viewport = scene->viewport();
    const QRectF fitting(0, 0, viewport.width(), viewport.height());
    MvPageModel *current = m_canvas->pageModel();
    const bool replaceEmpty = current && current->isEmpty();

    XTransaction *transaction = scene->createTransaction(QStringLiteral("Import Pages"));
    // Undo steps run newest first: recorded before the page moves, this one runs after the page
    // list is back as it was.
    transaction->trackUndo(canvas, [canvas, index] {
        canvas->refresh();
        canvas->setPageIndex(index);
    });

    QList<MvPageModel *> imported;
    for (MvPageModel *page : pageModels) {
        if (!page || scene->indexOfPage(page) >= 0 || imported.contains(page))
            continue;
        const QRectF visible = page->visibleRect();
        if (MvSceneModel *from = page->scene(); from && from->indexOfPage(page) >= 0)
            from->pages()->takeOne(page, scene);
        else
            page->setParent(scene);  // a page of no scene has no list to leave
        if (scene->findPage(page->objectName()))
            page->setObjectName(XS::makeUniqueName(true));
        if (replaceEmpty && imported.isEmpty())
            page->setObjectName(current->objectName());
        MvItemModelList *items = page->items();
        for (int k = 0; k < items->count(); ++k)
            items->at(k)->setObjectName(XS::makeUniqueName(true));

        imported.append(page);
        scene->pages()->insert(index + int(imported.size()), page);
        if (autoFit)
            page->fitToViewport(m_canvas->size(), fitting);
        else
            page->setVisibleRect(visible);
    }
    if (imported.isEmpty()) {
        transaction->abandon();
        XQmlCallback(callback).call();
        return;
    }
    if (replaceEmpty)
        scene->deletePage(index);

    const QPointer<MvPageModel> first = imported.first();
    transaction->trackDone(canvas, [canvas, first] {
        const int at = canvas->indexOfPage(first);
        canvas->refresh();
        // Through the previous index, so that the switch is signalled even onto the same index.
        canvas->setPageIndex(at - 1);
        canvas->setPageIndex(at);
    });
    XCommand *command = transaction->commit();
    cloneImagesOf(imported, command);
    XQmlCallback(callback).call();
}

void MvSceneImport::cloneImagesOf(const QList<MvPageModel *> &pages, XCommand *command)
{
    const QPointer<XCommand> guard(command);
    for (MvPageModel *page : pages) {
        MvItemModelList *items = page->items();
        for (int k = 0; k < items->count(); ++k) {
            auto *image = qobject_cast<MvImageModel *>(items->at(k));
            if (!image || image->type() != MvModuleItem::TypeImage)
                continue;
            const QPointer<MvImageModel> target(image);
            const QUrl oldUrl = image->url();
            cloneFile(oldUrl, QSizeF(image->width(), image->height()), true, true,
                      [this, target, oldUrl, guard](const QUrl &copy) {
                          if (target)
                              applyImageCopy(target, oldUrl, copy, guard, 0);
                      });
        }
    }
}

void MvSceneImport::applyImageCopy(MvImageModel *image, const QUrl &oldUrl, const QUrl &copy,
                                   const QPointer<XCommand> &command, int retries)
{
    // The history was cleared or the import discarded: the copy belongs to nothing any more.
    if (!command)
        return;
    if (copy.isEmpty()) {
        Q_EMIT insertImageFailed(oldUrl);
        return;
    }
    MvSceneModel *scene = image->scene();
    if (!scene)
        return;
    // An edit open right now (a gesture, a document import) would take these changes into its
    // own step: wait until it is over.
    if (scene->transaction() && retries < CopyRetries) {
        const QPointer<MvImageModel> target(image);
        m_queue->postLater(this, QStringLiteral("import-image-retry"), CopyRetryMs,
                           [this, target, oldUrl, copy, command, retries] {
                               if (target)
                                   applyImageCopy(target, oldUrl, copy, command, retries + 1);
                           });
        return;
    }
    const QString fileName = QStringLiteral("images/") + QFileInfo(copy.toLocalFile()).fileName();
    XCommandStack *stack = command->stack();
    const bool latest = stack && stack->index() > 0 && stack->command(stack->index() - 1) == command;
    if (latest) {
        XTransaction *update = scene->createTransaction(QStringLiteral("update image while import"));
        update->link(command);
        image->setUrl(copy);
        image->setFileName(fileName);
        update->commit();
        return;
    }
    // Later edits came on top: a step of its own would undo to the outside file. The working
    // copy shows the same picture, so it goes in unrecorded.
    image->setUrl(copy);
    image->setFileName(fileName);
}

// ---- document ---------------------------------------------------------------------------------

void MvSceneImport::importDocument(const QList<QUrl> &pageUrls, const QString &folderName,
                                   bool lockDocument, bool isNoCoordinator, bool fitReferenceZone,
                                   const QJSValue &callback)
{
    if (!callback.isCallable() || !canImport())
        return;
    // A running import is replaced, not continued: its open edit must not swallow this one.
    abandonDocumentImport();

    QString error;
    QString folder = folderName.isEmpty() ? QString() : MvSafePath::cleanName(folderName, &error);
    if (!folderName.isEmpty() && folder.isEmpty()) {
        qWarning() << "[SKIP] document folder name refused:" << folderName << error;
        folder = QStringLiteral("images");
    }

    m_canvas->finishEditing(true);
    MvSceneModel *scene = m_canvas->sceneModel();
    m_documentScene = scene;
    m_startPageIndex = m_canvas->pageIndex();
    m_documentTransaction = scene->createTransaction(QStringLiteral("Import document"));
    m_firstPageIndex = -1;
    m_importedPages.clear();

    QVariantMap hints;
    hints.insert(QStringLiteral("hint_size_ratio_max"), fitReferenceZone ? 1.0 : 0.8);
    hints.insert(QStringLiteral("hint_size_ratio_min"), 0.03);
    hints.insert(QStringLiteral("hint_no_coordinator"), isNoCoordinator);
    hints.insert(QStringLiteral("isLocked"), lockDocument);
    for (const QUrl &url : pageUrls) {
        m_queue->post(this, QStringLiteral("import-document-page"), [this, url, hints, folder] {
            importDocumentPage(url, hints, folder);
        });
    }
    m_queue->post(this, QStringLiteral("import-document-commit"),
                  [this, callback] { commitDocumentImport(callback); });
}

bool MvSceneImport::documentImportIsCurrent() const
{
    return m_documentTransaction && m_documentTransaction->isOpen() && m_canvas
        && m_documentScene && m_canvas->sceneModel() == m_documentScene;
}

void MvSceneImport::abandonDocumentImport()
{
    m_queue->remove(this, QStringLiteral("import-document-page"));
    m_queue->remove(this, QStringLiteral("import-document-commit"));
    if (m_documentTransaction && m_documentTransaction->isOpen()) {
        qInfo() << "[SKIP] document import abandoned";
        m_documentTransaction->abandon();
        // The pages it showed are gone again: show the page shown before it began.
        if (m_canvas && m_documentScene && m_canvas->sceneModel() == m_documentScene)
            m_canvas->setPageIndex(m_startPageIndex);
    }
    m_documentTransaction = nullptr;
    m_documentScene = nullptr;
    m_importedPages.clear();
    m_firstPageIndex = -1;
}

void MvSceneImport::importDocumentPage(const QUrl &url, const QVariantMap &hints,
                                       const QString &folderName)
{
    if (!documentImportIsCurrent()) {
        abandonDocumentImport();
        return;
    }
    MvImageModel *image = m_canvas->insertPageImage(url, hints);
    if (!image) {
        qWarning() << "[SKIP] document page not imported:" << url;
        return;
    }
    // Whatever ran while the page went in (a handler of its signals) may have ended the import.
    if (!documentImportIsCurrent())
        return;
    image->setFileName(folderName.isEmpty() ? url.fileName()
                                            : folderName + QLatin1Char('/') + url.fileName());
    MvPageModel *page = image->page();
    if (m_firstPageIndex < 0 && page)
        m_firstPageIndex = m_documentScene->indexOfPage(page);
    if (page)
        m_importedPages.append(page);
}

void MvSceneImport::commitDocumentImport(const QJSValue &callback)
{
    if (!documentImportIsCurrent()) {
        abandonDocumentImport();
        return;
    }
    XTransaction *transaction = m_documentTransaction;
    if (m_firstPageIndex >= 0) {
        m_canvas->setPageIndex(m_firstPageIndex);
        // The pages' own steps show the page each was inserted after when they run at commit and
        // redo; this one, recorded last, runs after them and shows the first imported page.
        const QPointer<MvCanvasView> canvas = m_canvas;
        const QPointer<MvPageModel> first = m_documentScene->page(m_firstPageIndex);
        transaction->trackDone(canvas, [canvas, first] {
            if (canvas && first && canvas->indexOfPage(first) >= 0)
                canvas->setPageIndex(canvas->indexOfPage(first));
        });
    }
    m_documentTransaction = nullptr;
    m_documentScene = nullptr;
    transaction->commit();

    QList<QObject *> pages;
    for (const QPointer<MvPageModel> &page : std::as_const(m_importedPages)) {
        if (page)
            pages.append(page);
    }
    m_importedPages.clear();
    m_firstPageIndex = -1;
    // The canvas is made by QML, so its engine converts the list; the singleton may have none.
    QQmlEngine *engine = m_canvas ? XQml::engine(m_canvas) : XQml::engine(this);
    XQmlCallback(callback, engine).call({QVariant::fromValue(pages)});
}

// ---- CSV --------------------------------------------------------------------------------------

QStringList MvSceneImport::loadCSV(const QUrl &url) const
{
    QFile file(XS::resolveLocalFile(url));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList entries;
    QTextStream in(&file);
    while (!in.atEnd())
        entries.append(firstField(in.readLine()));
    return entries;
}

void MvSceneImport::saveCSV(const QUrl &url, const QStringList &data, int newline) const
{
    QFile file(XS::resolveLocalFile(url));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    const int perLine = qMax(1, newline);
    QTextStream out(&file);
    for (qsizetype n = 1; n <= data.size(); ++n) {
        out << quotedField(data.at(n - 1));
        out << (n % perLine == 0 ? "\n" : ",");
    }
}

// ---- copies -----------------------------------------------------------------------------------

void MvSceneImport::cloneFile(const QUrl &url, const QSizeF &size, bool image, bool force,
                              CloneDone done)
{
    const QString path = XS::resolveLocalFile(url);
    const QDir temp = tempFolder();
    const auto finish = [done](const QString &result) {
        done(result.isEmpty() ? QUrl() : QUrl::fromLocalFile(result));
    };

    if (image && QFileInfo(path).suffix().toLower() == QLatin1String("svg")) {
        // Rasterised here (fonts belong to the main thread), saved in the background.
        const QImage raster = MvImageHelpers::rasteriseSvg(path, size);
        MvBackgroundJob::run(this, [raster, temp]() -> QString {
            if (raster.isNull())
                return {};
            const QString target = MvImageHelpers::reserveFile(temp, XS::makeUniqueName(true),
                                                               QStringLiteral("png"));
            return !target.isEmpty() && MvImageHelpers::saveImage(raster, target) ? target : QString();
        }, finish);
        return;
    }
    if (path.isEmpty()) {
        done(QUrl());
        return;
    }
    // Judged by where the file really is, not by how its path is spelled.
    if (!force && MvSafePath::isInside(temp.absolutePath(), QFileInfo(path).absoluteFilePath())) {
        done(url);
        return;
    }
    MvBackgroundJob::run(this, [path, temp] { return MvImageHelpers::copyIntoFolder(path, temp); },
                         finish);
}
