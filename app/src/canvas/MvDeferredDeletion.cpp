#include "MvDeferredDeletion.h"

#include <QEvent>
#include <QHash>
#include <QtCore/private/qobject_p.h>

#include <utility>  // for exchange, move

namespace {

// Whether the parent's list of children may be put in another order: not while the parent is
// deleting them, when the list holds nulls for those already gone.
bool canReorderChildren(const QObject *parent)
{
    const QObjectPrivate *d = QObjectPrivate::get(parent);
    return !d->wasDeleted && !d->isDeletingChildren;
}

} // namespace

void MvDeferredDeletion::post(QList<QPointer<QObject>> objects, QObject *owner)
{
    if (objects.isEmpty())
        return;
    (new MvDeferredDeletion(std::move(objects), owner))->deleteLater();
}

MvDeferredDeletion::MvDeferredDeletion(QList<QPointer<QObject>> objects, QObject *owner)
    : QObject(owner), m_objects(std::move(objects))
{
}

MvDeferredDeletion::~MvDeferredDeletion()
{
    // Reached before the posted deletion only when the owner goes.
    for (const QPointer<QObject> &object : std::as_const(m_objects)) {
        if (object)
            object->deleteLater();
    }
}

bool MvDeferredDeletion::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete)
        deleteObjects();
    return QObject::event(event);
}

void MvDeferredDeletion::deleteObjects()
{
    const QList<qsizetype> order = leavingOrder();
    const QList<QPointer<QObject>> objects = std::exchange(m_objects, {});
    // Deleting one may delete another (its child, or through a handler): each is asked again.
    for (const qsizetype i : order)
        delete objects.at(i).data();
}

QList<qsizetype> MvDeferredDeletion::leavingOrder() const
{
    QList<qsizetype> order;
    order.reserve(m_objects.size());
    QHash<const QObject *, qsizetype> places;
    places.reserve(m_objects.size());
    QObject *parent = nullptr;
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        if (const QObject *object = m_objects.at(i)) {
            places.insert(object, i);
            if (places.size() == 1)
                parent = object->parent();
        }
    }
    // Each object's place leaves `places` once it is in the order.
    if (parent && canReorderChildren(parent)) {
        QObjectList &children = QObjectPrivate::get(parent)->children;
        QObjectList leaving;
        leaving.reserve(places.size());
        QObjectList staying;
        staying.reserve(children.size());
        for (QObject *child : std::as_const(children)) {
            const auto found = places.constFind(child);
            if (found == places.cend()) {
                staying << child;
                continue;
            }
            leaving << child;
            order << found.value();
            places.erase(found);
        }
        if (!leaving.isEmpty() && !staying.isEmpty())
            children = leaving + staying;
    }
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        const QObject *object = m_objects.at(i);
        if (object && places.value(object, -1) == i)
            order << i;
    }
    return order;
}
