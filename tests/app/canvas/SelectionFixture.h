#pragma once

#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvPathShape.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "XCommandStack.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringList>

#include <algorithm>  // for std::sort
#include <memory>

// The real registry with small views for the kinds a selection treats apart: rectangles
// (plain items), lines (an item of height 0 turned by the line's angle), polylines (what the
// shape recognition accepts) and text, whose view takes its height from its width as wrapped
// text does (20,000 / width).
inline const char *const kSelectionRegistry = R"QML(
import QtQuick
import Mirvale.Models
import Mirvale.Views

MVLModule {
    sceneModel: Component { MVLSceneModel {} }
    pageModel: Component { MVLPageModel {} }
    pageView: Component { MVLPageView {} }
    MVLModuleItem {
        type: MVLModuleItem.TypeRect
        model: Component { MVLItemModel {} }
        view: Component { Item { property QtObject model; function onApplyFromModel(m) {} } }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeLine
        model: Component { MVLLineModel {} }
        view: Component { Item { property QtObject model; function onApplyFromModel(m) {} } }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypePolyline
        model: Component { MVLPolylineModel {} }
        view: Component { Item { property QtObject model; function onApplyFromModel(m) {} } }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeText
        model: Component { MVLTextModel {} }
        view: Component {
            Item {
                property QtObject model
                height: width > 0 ? 20000 / width : 0
                function onApplyFromModel(m) {}
            }
        }
    }
}
)QML";

// A scene (viewport 1920 x 1080) with one page shown by a registry-made page view under `root`,
// which plays the canvas, and an enabled selection beside the page view with a lasso shape.
// With the default view size the page maps 1:1 onto `root`, so page points are root points;
// a view of 960 x 540 shows the page at half scale.
class SelectionFixture
{
public:
    explicit SelectionFixture(const QSizeF &viewSize = QSizeF(1920, 1080))
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent component(&engine);
        component.setData(kSelectionRegistry,
                          QUrl(QStringLiteral("qrc:/selectiontest/registry.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            qFatal("[FAIL] selection registry: %s", qPrintable(component.errorString()));
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(module.get());
        page = scene.insertPage();
        root.setSize(QSizeF(1920, 1080));
        pageView = qobject_cast<MvPageView *>(module->createPageView(&root));
        if (!pageView)
            qFatal("[FAIL] selection registry made no page view");
        pageView->setSize(viewSize);
        pageView->setModel(page);
        selection = new MvSelectionView(&root);
        selection->setZ(1);
        selection->setEnabled(true);
        path = new MvPathShape(&root);  // owned by the canvas, shown by the selection
        selection->setTrackingPathProxy(path);
        selection->setPageView(pageView);
    }

    // An item of the page with its view.
    MvItemModel *add(const QString &name, const QRectF &rect, double rotation = 0,
                     MvModuleItem::Type type = MvModuleItem::TypeRect)
    {
        MvItemModel *item = module->createItemModel(type, page);
        item->setObjectName(name);
        item->setPosition(rect.topLeft());
        item->setSize(rect.size());
        item->setRotation(rotation);
        item->setZ(page->items()->count());
        page->items()->append(item);
        pageView->refresh();
        return item;
    }

    QQuickItem *viewOf(const MvItemModel *item) const
    {
        return pageView->findItemView(const_cast<MvItemModel *>(item));
    }

    MvItemModel *item(const QString &name) const { return page->items()->findObject(name); }

    QList<MvItemModel *> items(const QStringList &names) const
    {
        QList<MvItemModel *> result;
        for (const QString &name : names)
            result << item(name);
        return result;
    }

    // "a b c": the names of the models, sorted.
    static QString names(const QList<MvItemModel *> &models)
    {
        QStringList result;
        for (const MvItemModel *model : models)
            result << (model ? model->objectName() : QStringLiteral("<null>"));
        std::sort(result.begin(), result.end());
        return result.join(QLatin1Char(' '));
    }

    QString selected() const { return names(selection->models()); }

    QQmlEngine engine;
    std::unique_ptr<MvModule> module;
    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page = nullptr;
    QQuickItem root;
    MvPageView *pageView = nullptr;
    MvSelectionView *selection = nullptr;
    MvPathShape *path = nullptr;
};
