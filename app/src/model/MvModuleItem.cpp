#include "MvModuleItem.h"

#include <QQuickItem>
#include <QtDebug>

#include "MvItemModel.h"
#include "MvModule.h"
#include "XS.h"

MvModuleItem::MvModuleItem(QObject *parent) : QObject(parent) {}

MvModuleItem::~MvModuleItem() = default;

void MvModuleItem::setModule(MvModule *module)
{
    if (m_module == module)
        return;
    m_module = module;
    Q_EMIT moduleChanged();
}

void MvModuleItem::classBegin()
{
    m_isBeingBuilt = true;
}

void MvModuleItem::componentComplete()
{
    m_isBeingBuilt = false;
    Q_EMIT completed();
}

void MvModuleItem::setType(Type type)
{
    if (m_type == type)
        return;
    m_type = type;
    Q_EMIT typeChanged();
}

void MvModuleItem::setModel(QQmlComponent *model)
{
    if (m_model == model)
        return;
    m_model = model;
    Q_EMIT modelChanged();
}

void MvModuleItem::setView(QQmlComponent *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

MvItemModel *MvModuleItem::createModel(QObject *parent, const QVariantMap &props)
{
    if (!m_model) {
        qWarning() << "[FAIL] unable to create item model, component not specified";
        return nullptr;
    }
    // The initial size must not rescale content the component or props already gave.
    QObject *object = createObject(m_module, MvItemModel::staticMetaObject, m_model, props, parent,
                                   [this](QObject *created) {
                                       auto *item = static_cast<MvItemModel *>(created);
                                       item->setIsContentStretchable(false);
                                       if (item->objectName().isEmpty())
                                           item->setObjectName(XS::makeUniqueName(true));
                                       item->setModule(m_module);
                                       item->setType(m_type);
                                       return true;
                                   });
    auto *item = static_cast<MvItemModel *>(object);
    if (item)
        item->setIsContentStretchable(true);
    return item;
}

MvItemModel *MvModuleItem::createModel(QObject *parent)
{
    return createModel(parent, {});
}

QQuickItem *MvModuleItem::createView(QQuickItem *parent)
{
    if (!m_view) {
        qWarning() << "[FAIL] unable to create item view, component not specified";
        return nullptr;
    }
    QObject *object = createObject(m_module, QQuickItem::staticMetaObject, m_view, {}, parent,
                                   [parent](QObject *created) {
                                       static_cast<QQuickItem *>(created)->setParentItem(parent);
                                       return true;
                                   });
    return static_cast<QQuickItem *>(object);
}
