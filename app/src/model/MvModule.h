#pragma once

#include <QPointer>
#include <QQmlComponent>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional> // for function

#include "MvModelFactory.h"
#include "MvModuleItem.h"
#include "MvModuleItemMap.h"
#include "XQmlDataModel.h"

class MvItemModel;
class MvPageModel;
class MvSceneModel;
class QQuickItem;

Q_MOC_INCLUDE("MvItemModel.h")
Q_MOC_INCLUDE("MvPageModel.h")
Q_MOC_INCLUDE("MvSceneModel.h")
Q_MOC_INCLUDE(<QQuickItem>)

// The item-type registry: the one factory of scenes, pages, page views, item models and item
// views. Each is made from a QML component declared with the registry (usually in
// MirvaleModule.qml), so models and views can carry extra QML properties and children without
// touching their classes. `MVLModuleItem` entries declared inside an `MVLModule` go into `items`.
//
// Every create call returns null after a "[FAIL]" warning when it cannot make the object. The
// result has `parent` as its Qt parent. Ownership follows the caller: a result handed to QML is
// owned by the JavaScript engine (collected once nothing refers to it and it has no parent); a
// result a C++ caller receives without a parent stays with that caller, so a garbage collection
// cannot free a copy that C++ still holds (clones taken for a snapshot or the clipboard).
//
// Main thread only (QML component creation).
class MvModule : public XQmlDataModel, public MvModelFactory
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLModule)
    Q_PROPERTY(QQmlComponent *sceneModel READ sceneModel WRITE setSceneModel NOTIFY sceneModelChanged)
    Q_PROPERTY(QQmlComponent *pageModel READ pageModel WRITE setPageModel NOTIFY pageModelChanged)
    Q_PROPERTY(QQmlComponent *pageView READ pageView WRITE setPageView NOTIFY pageViewChanged)
    Q_PROPERTY(MvModuleItemMap *items READ items NOTIFY itemsChanged)

public:
    explicit MvModule(QObject *parent = nullptr);
    ~MvModule() override;

    // The prototypes; each reads null once its component is destroyed.
    QQmlComponent *sceneModel() const { return m_sceneModel; }
    void setSceneModel(QQmlComponent *component);
    QQmlComponent *pageModel() const { return m_pageModel; }
    void setPageModel(QQmlComponent *component);
    QQmlComponent *pageView() const { return m_pageView; }
    void setPageView(QQmlComponent *component);
    // The entries by kind; a member of the module, never replaced.
    MvModuleItemMap *items() const { return m_items; }

    // A scene with a unique name whose `module` is this registry.
    Q_INVOKABLE MvSceneModel *createSceneModel(QObject *parent, const QVariantMap &props);
    Q_INVOKABLE MvSceneModel *createSceneModel(QObject *parent);
    // A page with a unique name whose `module` is this registry.
    Q_INVOKABLE MvPageModel *createPageModel(QObject *parent, const QVariantMap &props) override;
    Q_INVOKABLE MvPageModel *createPageModel(QObject *parent);
    // A page view (an MvPageView of the canvas library), parented (also as an item) to
    // `parent`; a component that makes anything else is refused as a type mismatch.
    Q_INVOKABLE QQuickItem *createPageView(QQuickItem *parent, const QVariantMap &props);
    Q_INVOKABLE QQuickItem *createPageView(QQuickItem *parent);
    // Through the entry of `type` (MvModuleItem::createModel / createView); an unknown type
    // warns with the type's name.
    Q_INVOKABLE MvItemModel *createItemModel(MvModuleItem::Type type, QObject *parent,
                                             const QVariantMap &props) override;
    Q_INVOKABLE MvItemModel *createItemModel(MvModuleItem::Type type, QObject *parent);
    Q_INVOKABLE QQuickItem *createItemView(MvModuleItem::Type type, QQuickItem *parent);

Q_SIGNALS:
    void sceneModelChanged();
    void pageModelChanged();
    void pageViewChanged();
    void itemsChanged();

private:
    void onItemInserted(MvModuleItem *item);
    void onItemRemoved(MvModuleItem *item);

    QPointer<QQmlComponent> m_sceneModel;
    QPointer<QQmlComponent> m_pageModel;
    QPointer<QQmlComponent> m_pageView;
    MvModuleItemMap *m_items = nullptr;
};

// Called with the new object before its initial properties are written; false abandons it.
using MvCreateInit = std::function<bool(QObject *)>;

// Where every create call of the registry ends: makes an object of `component` in the module's
// QML context, checks that it is an `expected`, gives it `parent`, runs `init`, writes `props`
// (ascending name order, unknown names ignored) and completes it. Null when there is no
// component (silently) or when any step fails (with a "[FAIL]" warning, except a refusing
// `init`); a half-made object is completed and deleted. Ownership as described at MvModule.
QObject *createObject(MvModule *module, const QMetaObject &expected, QQmlComponent *component,
                      const QVariantMap &props, QObject *parent, const MvCreateInit &init);
