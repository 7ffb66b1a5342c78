#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

// Objects deleted together when control returns to the event loop, as deleteLater() would
// delete each of them, but through one posted event: every post wakes the event loop with a
// system call, which for the thousands of views one edit of a large page drops costs more than
// the rest of dropping them. An object deleted elsewhere meanwhile is skipped.
//
// Those that share a parent leave it from the front of its children: a parent finds a leaving
// child by scanning its children from the front, so thousands leaving from the back of a long
// list would each cost a scan. The other children keep their order.
//
// Should the owner go first, the objects not yet deleted are each handed to deleteLater(), so
// none is deleted sooner than it would have been.
class MvDeferredDeletion : public QObject
{
    Q_OBJECT

public:
    // Posts one deletion of `objects` (nulls and repeats are skipped), owned by `owner`; posts
    // nothing for an empty list.
    static void post(QList<QPointer<QObject>> objects, QObject *owner);

    ~MvDeferredDeletion() override;

    bool event(QEvent *event) override;

private:
    MvDeferredDeletion(QList<QPointer<QObject>> objects, QObject *owner);

    void deleteObjects();
    // The places in m_objects in the order they are best deleted in: first those of the
    // parent of the first live object, moved to the front of its children; then the others.
    QList<qsizetype> leavingOrder() const;

    QList<QPointer<QObject>> m_objects;
};
