#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory> // for unique_ptr

#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"
#include "XTransaction.h"

// The real registry declared in QML, with plain items as views and plain scenes and pages (its
// page view prototype is a plain item, which the registry refuses: page views need the canvas).
// Each kind named in `models` gets that QML model type; every other kind gets the `standIn` type,
// or stays unregistered when `standIn` is empty. The program using it imports the Mirvale.Models
// plugin (Q_IMPORT_QML_PLUGIN). A test makes a kind fail to copy by removing its entry
// (`module.items()->remove(type)`).
class QmlRegistry
{
public:
    explicit QmlRegistry(const std::map<int, QString> &models = {},
                         const QString &standIn = QStringLiteral("MVLItemModel"))
    {
        QString entries;
        const QMetaEnum kinds = QMetaEnum::fromType<MvModuleItem::Type>();
        for (int i = 0; i < kinds.keyCount(); ++i) {
            if (kinds.value(i) == MvModuleItem::TypeNone)
                continue;
            const auto named = models.find(kinds.value(i));
            const QString model = named != models.end() ? named->second : standIn;
            if (model.isEmpty())
                continue;
            entries += QStringLiteral("    MVLModuleItem { type: MVLModuleItem.%1; "
                                      "model: Component { %2 {} } "
                                      "view: Component { Item {} } }\n")
                           .arg(QLatin1String(kinds.key(i)), model);
        }
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Mirvale.Models\n"
                                         "MVLModule {\n"
                                         "    sceneModel: Component { MVLSceneModel {} }\n"
                                         "    pageModel: Component { MVLPageModel {} }\n"
                                         "    pageView: Component { Item {} }\n%1}\n")
                              .arg(entries)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/QmlRegistry.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            qFatal("[FAIL] test registry: %s", qPrintable(component.errorString()));
    }

    QQmlEngine engine;
    std::unique_ptr<MvModule> module;
};

// A scene with a 1920 x 1080 viewport, a command stack and one page, the way the editor sets
// one up, over a QmlRegistry built from `models` and `standIn`; items are made directly.
class SceneFixture
{
public:
    explicit SceneFixture(const std::map<int, QString> &models = {},
                          const QString &standIn = QStringLiteral("MVLItemModel"))
        : registry(models, standIn)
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

    // Puts the item on the page (outside any transaction), giving it `type` unless that is
    // TypeNone; the page owns it.
    template <typename T>
    T *add(T *item, int type = MvModuleItem::TypeNone)
    {
        if (type != MvModuleItem::TypeNone)
            item->setType(MvModuleItem::Type(type));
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

    QmlRegistry registry;
    MvModule &module = *registry.module;
    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page = nullptr;
};
