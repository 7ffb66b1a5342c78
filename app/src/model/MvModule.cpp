#include "MvModule.h"

#include <QJSEngine>
#include <QMetaEnum>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QtDebug>

#include <private/qqmldata_p.h>

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XS.h"

namespace {

// The one use of the engine's private object data. A result made without a parent is kept for
// the caller (the collector must not free it) but without fixing that explicitly, so Qt's own
// rule still applies when the result is returned to JavaScript from an invokable: the engine
// then hands it to the collector. C++ callers keep it; QML callers get JavaScript ownership.
void keepForCaller(QObject *object)
{
    QQmlData *data = QQmlData::get(object, true);
    data->indestructible = true;
    data->explicitIndestructibleSet = false;
}

void giveOwnership(QObject *object, QObject *parent)
{
    object->setParent(parent);
    if (parent)
        QJSEngine::setObjectOwnership(object, QJSEngine::JavaScriptOwnership);
    else
        keepForCaller(object);
}

// The context created objects see: the module's own (ids and singletons of the registry file),
// else that of the component's creator, else the engine's root.
QQmlContext *creationContext(MvModule *module, QQmlComponent *component)
{
    if (QQmlContext *context = qmlContext(module))
        return context;
    if (QQmlContext *context = component->creationContext())
        return context;
    return component->engine() ? component->engine()->rootContext() : nullptr;
}

// Objects made by the registry get a generated name unless their component or props gave one.
void nameIfUnnamed(QObject *object)
{
    if (object->objectName().isEmpty())
        object->setObjectName(XS::makeUniqueName(true));
}

// The page view class belongs to the canvas library, which builds on this one; it is named
// here instead of linked, and matched by class name through the object's meta-object chain.
constexpr const char *PageViewClass = "MvPageView";

QString typeName(MvModuleItem::Type type)
{
    const char *key = QMetaEnum::fromType<MvModuleItem::Type>().valueToKey(type);
    return key ? QString::fromLatin1(key) : QString::number(int(type));
}

// createObject with the expected type given by its class name.
QObject *createNamed(MvModule *module, const char *expected, QQmlComponent *component,
                     const QVariantMap &props, QObject *parent, const MvCreateInit &init)
{
    if (!component)
        return nullptr;
    if (!module) {
        qWarning() << "[FAIL] unable to create object, module not specified";
        return nullptr;
    }
    QQmlContext *context = creationContext(module, component);
    if (!context) {
        qWarning() << "[FAIL] unable to create object, no QML engine for" << component->url();
        return nullptr;
    }
    QObject *object = component->beginCreate(context);
    if (!object) {
        qWarning().noquote() << "[FAIL] unable to create object:\n" + component->errorString();
        return nullptr;
    }
    if (!object->inherits(expected)) {
        qWarning() << "[FAIL] unable to create object, type mismatch, expect"
                   << expected << "but got" << object->metaObject()->className()
                   << "from" << component->url();
        component->completeCreate();
        delete object;
        return nullptr;
    }
    giveOwnership(object, parent);
    if (init && !init(object)) {
        component->completeCreate();
        delete object;
        return nullptr;
    }
    // QVariantMap iterates in ascending key order, which makes the writes reproducible.
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        QQmlProperty::write(object, it.key(), it.value(), context);
    component->completeCreate();
    return object;
}

} // namespace

QObject *createObject(MvModule *module, const QMetaObject &expected, QQmlComponent *component,
                      const QVariantMap &props, QObject *parent, const MvCreateInit &init)
{
    return createNamed(module, expected.className(), component, props, parent, init);
}

MvModule::MvModule(QObject *parent) : XQmlDataModel(parent), m_items(new MvModuleItemMap(this))
{
    withDelegate(m_items);
    connect(m_items, &MvModuleItemMap::modelDataChanged, this, &MvModule::itemsChanged);
    connect(m_items, &MvModuleItemMap::itemInserted, this, &MvModule::onItemInserted);
    connect(m_items, &MvModuleItemMap::itemRemoved, this, &MvModule::onItemRemoved);
}

MvModule::~MvModule()
{
    // The entries go with the map; they must not keep pointing at a dead module meanwhile.
    disconnect(m_items, nullptr, this, nullptr);
}

void MvModule::setSceneModel(QQmlComponent *component)
{
    if (m_sceneModel == component)
        return;
    m_sceneModel = component;
    Q_EMIT sceneModelChanged();
}

void MvModule::setPageModel(QQmlComponent *component)
{
    if (m_pageModel == component)
        return;
    m_pageModel = component;
    Q_EMIT pageModelChanged();
}

void MvModule::setPageView(QQmlComponent *component)
{
    if (m_pageView == component)
        return;
    m_pageView = component;
    Q_EMIT pageViewChanged();
}

void MvModule::onItemInserted(MvModuleItem *item)
{
    item->setModule(this);
}

void MvModule::onItemRemoved(MvModuleItem *item)
{
    item->setModule(nullptr);
}

MvSceneModel *MvModule::createSceneModel(QObject *parent, const QVariantMap &props)
{
    if (!m_sceneModel) {
        qWarning() << "[FAIL] unable to create scene model, component not specified";
        return nullptr;
    }
    QObject *object = createObject(this, MvSceneModel::staticMetaObject, m_sceneModel, props,
                                   parent, [this](QObject *created) {
                                       nameIfUnnamed(created);
                                       static_cast<MvSceneModel *>(created)->setModule(this);
                                       return true;
                                   });
    return static_cast<MvSceneModel *>(object);
}

MvSceneModel *MvModule::createSceneModel(QObject *parent)
{
    return createSceneModel(parent, {});
}

MvPageModel *MvModule::createPageModel(QObject *parent, const QVariantMap &props)
{
    if (!m_pageModel) {
        qWarning() << "[FAIL] unable to create page model, component not specified";
        return nullptr;
    }
    QObject *object = createObject(this, MvPageModel::staticMetaObject, m_pageModel, props,
                                   parent, [this](QObject *created) {
                                       nameIfUnnamed(created);
                                       static_cast<MvPageModel *>(created)->setModule(this);
                                       return true;
                                   });
    return static_cast<MvPageModel *>(object);
}

MvPageModel *MvModule::createPageModel(QObject *parent)
{
    return createPageModel(parent, {});
}

QQuickItem *MvModule::createPageView(QQuickItem *parent, const QVariantMap &props)
{
    if (!m_pageView) {
        qWarning() << "[FAIL] unable to create page view, component not specified";
        return nullptr;
    }
    QObject *object = createNamed(this, PageViewClass, m_pageView, props, parent,
                                  [parent](QObject *created) {
                                      static_cast<QQuickItem *>(created)->setParentItem(parent);
                                      return true;
                                  });
    return static_cast<QQuickItem *>(object);
}

QQuickItem *MvModule::createPageView(QQuickItem *parent)
{
    return createPageView(parent, {});
}

MvItemModel *MvModule::createItemModel(MvModuleItem::Type type, QObject *parent,
                                       const QVariantMap &props)
{
    MvModuleItem *entry = m_items->value(type);
    if (!entry) {
        qWarning().noquote() << "[FAIL] unable to create item model, invalid item type:"
                             << typeName(type);
        return nullptr;
    }
    return entry->createModel(parent, props);
}

MvItemModel *MvModule::createItemModel(MvModuleItem::Type type, QObject *parent)
{
    return createItemModel(type, parent, {});
}

QQuickItem *MvModule::createItemView(MvModuleItem::Type type, QQuickItem *parent)
{
    MvModuleItem *entry = m_items->value(type);
    if (!entry) {
        qWarning().noquote() << "[FAIL] unable to create item view, invalid item type:"
                             << typeName(type);
        return nullptr;
    }
    return entry->createView(parent);
}
