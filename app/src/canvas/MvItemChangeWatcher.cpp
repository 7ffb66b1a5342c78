#include "MvItemChangeWatcher.h"

#include <QtQuick/private/qquickitem_p.h>

#include <utility> // for move

namespace {

constexpr auto Watched = QQuickItemPrivate::Geometry | QQuickItemPrivate::Rotation
    | QQuickItemPrivate::Parent | QQuickItemPrivate::Destroyed;

} // namespace

MvItemChangeWatcher::MvItemChangeWatcher(Handler handler) : m_handler(std::move(handler)) {}

MvItemChangeWatcher::~MvItemChangeWatcher()
{
    // The items outlive the watcher: they must not call it once it is gone.
    for (QQuickItem *item : std::as_const(m_items))
        QQuickItemPrivate::get(item)->removeItemChangeListener(this, Watched);
}

void MvItemChangeWatcher::watch(QQuickItem *item)
{
    if (!item || m_items.contains(item))
        return;
    m_items.insert(item);
    QQuickItemPrivate::get(item)->addItemChangeListener(this, Watched);
}

void MvItemChangeWatcher::unwatch(QQuickItem *item)
{
    if (m_items.remove(item))
        QQuickItemPrivate::get(item)->removeItemChangeListener(this, Watched);
}

void MvItemChangeWatcher::itemGeometryChanged(QQuickItem *item, QQuickGeometryChange change,
                                              const QRectF &oldGeometry)
{
    Q_UNUSED(change)
    Q_UNUSED(oldGeometry)
    m_handler(item, Geometry);
}

void MvItemChangeWatcher::itemRotationChanged(QQuickItem *item)
{
    m_handler(item, Geometry);
}

void MvItemChangeWatcher::itemParentChanged(QQuickItem *item, QQuickItem *parent)
{
    Q_UNUSED(parent)
    m_handler(item, Parent);
}

void MvItemChangeWatcher::itemDestroyed(QQuickItem *item)
{
    // Qt drops the listeners of an item it destroys; only the record goes.
    m_items.remove(item);
    m_handler(item, Destroyed);
}
