#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory> // for unique_ptr

#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"
#include "XTransaction.h"

// The real registry declared in QML with stand-in components: plain item models and plain
// items for every kind, plain scenes, pages and page views. The program using it imports the
// Mirvale.Models plugin (Q_IMPORT_QML_PLUGIN). A test makes a kind fail to copy by removing its
// entry (`module.items()->remove(type)`).
class StandInRegistry
{
public:
    StandInRegistry()
    {
        QString entries;
        const QMetaEnum kinds = QMetaEnum::fromType<MvModuleItem::Type>();
        for (int i = 0; i < kinds.keyCount(); ++i) {
            if (kinds.value(i) == MvModuleItem::TypeNone)
                continue;
            entries += QStringLiteral("    MVLModuleItem { type: MVLModuleItem.%1; "
                                      "model: Component { MVLItemModel {} } "
                                      "view: Component { Item {} } }\n")
                           .arg(QLatin1String(kinds.key(i)));
        }
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Mirvale.Models\n"
                                         "MVLModule {\n"
                                         "    sceneModel: Component { MVLSceneModel {} }\n"
                                         "    pageModel: Component { MVLPageModel {} }\n"
                                         "    pageView: Component { Item {} }\n%1}\n")
                              .arg(entries)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/StandInRegistry.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            qFatal("[FAIL] stand-in registry: %s", qPrintable(component.errorString()));
    }

    QQmlEngine engine;
    std::unique_ptr<MvModule> module;
};

// A scene with a 1920 x 1080 viewport, a command stack and one page, the way the editor sets
// one up; items are made directly with their geometry.
class SceneFixture
{
public:
    SceneFixture()
    {
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(&module);
        page = scene.insertPage();
    }

    MvItemModel *addItem(const QRectF &rect, double z = 0, const QString &name = QString())
    {
        auto *item = new MvItemModel;
        item->setType(MvModuleItem::TypeRect);
        item->setPosition(rect.topLeft());
        item->setSize(rect.size());
        item->setZ(z);
        item->setObjectName(name);
        page->items()->append(item);
        return item;
    }

    // Runs `edit` inside one committed transaction.
    template <typename F>
    void inTransaction(F edit, const QString &title = QStringLiteral("Edit"))
    {
        XTransaction *t = scene.createTransaction(title);
        edit();
        t->commit();
    }

    StandInRegistry registry;
    MvModule &module = *registry.module;
    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page = nullptr;
};
