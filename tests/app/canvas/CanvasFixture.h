#pragma once

#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvSceneModel.h"
#include "RecordingCoordinator.h"
#include "XCommandStack.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// The real registry with small item views: every view has a `model` property, frame margins
// and the apply functions the item models call. Polylines are drawn on the real MVLPathShape;
// every other kind on a plain item, so operations on any kind run with real models.
inline const char *const kCanvasRegistry = R"QML(
import QtQuick
import Mirvale.Models
import Mirvale.Views

MVLModule {
    id: registry
    component PlainView: Item {
        property QtObject model
        property point frameMargins: Qt.point(0, 0)
        function onApplyFromModel(m) {}
        function onApplyToModel(m) {}
    }
    sceneModel: Component { MVLSceneModel {} }
    pageModel: Component { MVLPageModel {} }
    pageView: Component { MVLPageView {} }
    MVLModuleItem {
        type: MVLModuleItem.TypePolyline
        model: Component { MVLPolylineModel {} }
        view: Component {
            MVLPathShape {
                property QtObject model
                property point frameMargins: Qt.point(0, 0)
                function onApplyFromModel(m) {}
                function onApplyToModel(m) {}
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypePolygon
        model: Component { MVLPolygonModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeCalligraphy
        model: Component { MVLCalligraphyModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeLine
        model: Component { MVLLineModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeRect
        model: Component { MVLRectModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeOval
        model: Component { MVLOvalModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeText
        model: Component { MVLTextModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeVideo
        model: Component { MVLVideoModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeImage
        model: Component { MVLImageModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeVectorImage
        model: Component { MVLVectorImageModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeMemo
        model: Component { MVLMemoModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeAudio
        model: Component { MVLAudioModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeBookmark
        model: Component { MVLBookmarkModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeYoutube
        model: Component { MVLYoutubeModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeSlides
        model: Component { MVLImageSlidesModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeRevealer
        model: Component { MVLRevealerModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeTable
        model: Component { MVLTableModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeThreeD
        model: Component { MVLThreeDModel {} }
        view: Component { PlainView {} }
    }
}
)QML";

// The views of a page view's content layer in stacking order, each named by its item.
inline QList<QQuickItem *> stackedItemViews(const MvPageView *pageView)
{
    QList<QQuickItem *> views;
    const QList<QQuickItem *> children = pageView->contentLayer()->childItems();
    for (QQuickItem *child : children) {
        if (MvItemModel::modelOfView(child))
            views << child;
    }
    return views;
}

// What the page view shows that a refresh from scratch would not: an empty text when every
// item of the page has one view, stacked in z order, and a full reconcile keeps the very same
// view objects in the same order. Views of what the changes touched are brought in line by
// the page view's own refreshes; this checks them against the full reconcile.
inline QString differenceFromFullRefresh(MvPageView *pageView)
{
    const auto names = [](const QList<QQuickItem *> &views) {
        QStringList list;
        for (QQuickItem *view : views) {
            MvItemModel *item = MvItemModel::modelOfView(view);
            list << (item ? item->objectName() : QStringLiteral("?"));
        }
        return list.join(QLatin1Char(' '));
    };
    const QList<QQuickItem *> shown = stackedItemViews(pageView);
    QStringList order;
    for (MvItemModel *item : pageView->model()->items()->toZOrderList())
        order << item->objectName();
    if (names(shown) != order.join(QLatin1Char(' ')))
        return QStringLiteral("shown: %1; z order: %2").arg(names(shown), order.join(QLatin1Char(' ')));
    const QList<QPointer<QQuickItem>> kept(shown.cbegin(), shown.cend());
    pageView->refreshAll();
    const QList<QQuickItem *> full = stackedItemViews(pageView);
    const QList<QQuickItem *> before(kept.cbegin(), kept.cend());
    if (full != before)
        return QStringLiteral("shown: %1; after a full reconcile: %2").arg(names(shown), names(full));
    return QString();
}

// The canvas as the program's QML makes it, undressed.
inline const char *const kPlainCanvas = "import Mirvale.Views\nMVLCanvasView {}";

// A 960 x 540 canvas (made by QML, so script callbacks have its engine) in a window of the same
// size, bound to a scene with a 1920 x 1080 viewport, `pageCount` pages and a command stack.
// The recording coordinator is installed unless a test asks otherwise.
class CanvasFixture
{
public:
    explicit CanvasFixture(int pageCount = 1, bool recording = true)
        : CanvasFixture(kCanvasRegistry, kPlainCanvas, pageCount, recording)
    {
    }

    // The same with the registry made by `registryQml` and the canvas by `canvasQml`.
    CanvasFixture(const char *registryQml, const char *canvasQml, int pageCount, bool recording)
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent registry(&engine);
        registry.setData(registryQml, QUrl(QStringLiteral("qrc:/canvastest/registry.qml")));
        module.reset(qobject_cast<MvModule *>(registry.create()));
        if (!module)
            qFatal("[FAIL] canvas registry: %s", qPrintable(registry.errorString()));

        window.resize(960, 540);
        canvas = createCanvas(canvasQml);

        scene = module->createSceneModel(nullptr, {});
        scene->setViewport(QSizeF(1920, 1080));
        scene->setCommandStack(&stack);
        for (int i = 0; i < pageCount; ++i)
            scene->insertPage(i);
        if (recording)
            canvas->setCoordinator(&coordinator);
        if (pageCount > 0)
            canvas->setSceneModel(scene);
    }

    ~CanvasFixture()
    {
        delete canvas.data();
        delete scene.data();
    }

    // A canvas made by the engine from `qml`, filling the window.
    MvCanvasView *createCanvas(const char *qml = kPlainCanvas)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/canvastest/canvas.qml")));
        auto *made = qobject_cast<MvCanvasView *>(component.create());
        if (!made)
            qFatal("[FAIL] canvas: %s", qPrintable(component.errorString()));
        QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
        made->setParentItem(window.contentItem());
        made->setSize(QSizeF(960, 540));
        return made;
    }

    MvPageModel *page(int index = 0) const { return scene->page(index); }

    // An item of `type` made by the registry and appended to the page (no transaction).
    MvItemModel *addItem(MvPageModel *target, MvModuleItem::Type type, const QRectF &rect,
                         const QString &group = QString())
    {
        MvItemModel *item = module->createItemModel(type, nullptr, {});
        item->setPosition(rect.topLeft());
        item->setSize(rect.size());
        item->setGroupName(group);
        item->setZ(target->items()->nextZOrder());
        target->items()->append(item);
        return item;
    }

    QQmlEngine engine;
    std::unique_ptr<MvModule> module;
    XCommandStack stack;
    QPointer<MvSceneModel> scene;
    QQuickWindow window;
    RecordingCoordinator coordinator;
    QPointer<MvCanvasView> canvas;
};
