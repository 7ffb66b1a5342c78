/*
 * Holds one entry of the item registry and turns its two QML components into models and views.
 * Setters store a value and signal only on a real change. Both create calls end in createObject,
 * which runs the lambda given here on the half-built object before the initial properties are
 * written and the component completes. A view named only by its file is compiled on the first
 * createView and then kept as the entry's view component.
 */
#include "MvModuleItem.h"

#include <QQmlContext>
#include <QQmlEngine>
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

void MvModuleItem::setViewSource(const QUrl &source)
{
    // Relative names are resolved where they are written, like any url property in QML.
    const QQmlContext *context = qmlContext(this);
    // An entry made outside QML has no context, so its URL is kept as given. The comparison below
    // uses the resolved form, so two spellings of the same file count as no change.
    const QUrl resolved = context ? context->resolvedUrl(source) : source;
    if (m_viewSource == resolved)
        return;
    m_viewSource = resolved;
    Q_EMIT viewSourceChanged();
}

QQmlComponent *MvModuleItem::viewComponent()
{
    // An explicit view wins over the file. If the compiled component is destroyed, m_view reads
    // null and the next call compiles the file again.
    if (m_view || m_viewSource.isEmpty())
        return m_view;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine && m_module)
        engine = qmlEngine(m_module);
    if (!engine) {
        qWarning() << "[FAIL] unable to load item view, no QML engine for" << m_viewSource;
        return nullptr;
    }
    // Creation needs a finished component at once, so one that is still loading counts as a
    // failure here, just like one with errors.
    auto *component = new QQmlComponent(engine, m_viewSource, QQmlComponent::PreferSynchronous, this);
    if (!component->isReady()) {
        qWarning().noquote() << "[FAIL] unable to load item view" << m_viewSource.toString() + ":\n"
                                    + component->errorString();
        delete component;
        return nullptr;
    }
    setView(component);
    return m_view;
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
                                       // Module and type are in place before the props are
                                       // written, so bindings and handlers that these writes
                                       // trigger already see them.
                                       item->setModule(m_module);
                                       item->setType(m_type);
                                       return true;
                                   });
    auto *item = static_cast<MvItemModel *>(object);
    // By now the props are written and the component is complete, so later resizes may stretch the
    // content. A failed creation gives null and skips this.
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
    // viewComponent() stores its result in m_view, so only failure matters here, and it has
    // already warned.
    if (!m_view && !m_viewSource.isEmpty()) {
        if (!viewComponent())
            return nullptr;
    }
    if (!m_view) {
        qWarning() << "[FAIL] unable to create item view, component not specified";
        return nullptr;
    }
    QObject *object = createObject(m_module, QQuickItem::staticMetaObject, m_view, {}, parent,
                                   [parent](QObject *created) {
                                       // The QObject parent alone does not put an item in the
                                       // visual tree, so the parent item is set too.
                                       static_cast<QQuickItem *>(created)->setParentItem(parent);
                                       return true;
                                   });
    return static_cast<QQuickItem *>(object);
}
