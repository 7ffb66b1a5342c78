#pragma once

#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

// The real registry with small views: rectangles and ovals are plain coloured items that take
// their geometry from the item model, and the page view is the real MVLPageView. The program
// imports the Mirvale.Models and Mirvale.Views plugins.
inline const char *const kPageViewRegistry = R"QML(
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
        view: Component { Rectangle { property QtObject model; color: "#ff0000"; function onApplyFromModel(m) {} } }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeOval
        model: Component { MVLItemModel {} }
        view: Component { Rectangle { property QtObject model; color: "#00ff00"; function onApplyFromModel(m) {} } }
    }
}
)QML";

// A scene with a 1920 x 1080 viewport and one page, as the editor sets one up, and a page view
// made through the registry under `root`.
class PageViewFixture
{
public:
    PageViewFixture()
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent component(&engine);
        component.setData(kPageViewRegistry, QUrl(QStringLiteral("qrc:/pageviewtest/registry.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            qFatal("[FAIL] page view registry: %s", qPrintable(component.errorString()));
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(module.get());
        page = scene.insertPage();
        page->setBackgroundColor(Qt::white);
    }

    // A registry-made page view showing the page.
    MvPageView *createView(const QSizeF &size)
    {
        auto *view = qobject_cast<MvPageView *>(module->createPageView(&root));
        if (view) {
            view->setSize(size);
            view->setModel(page);
        }
        return view;
    }

    MvItemModel *addItem(const QString &name, double z,
                         MvModuleItem::Type type = MvModuleItem::TypeRect,
                         const QRectF &rect = QRectF(100, 100, 200, 100))
    {
        auto *item = new MvItemModel;
        item->setType(type);
        item->setObjectName(name);
        item->setPosition(rect.topLeft());
        item->setSize(rect.size());
        item->setZ(z);
        page->items()->append(item);
        return item;
    }

    QQmlEngine engine;
    std::unique_ptr<MvModule> module;
    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page = nullptr;
    QQuickItem root;
};
