/*
 * Finds or makes the one shared object of an engine and passes changes of its values on to the
 * views. The object is created through QML, so that the bindings written there feed the setters.
 * Each setter ignores an equal value, so views are woken only by real changes. The table of
 * objects has no lock, so all lookups must come from one thread.
 */
#include "MvPolylineViewShared.h"

#include <QDebug>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

// The shared object of each engine (its child, so it goes with the engine). A null entry
// records a failed attempt, so the failure is reported once.
QHash<const QQmlEngine *, QPointer<MvPolylineViewShared>> &sharedObjects()
{
    static QHash<const QQmlEngine *, QPointer<MvPolylineViewShared>> objects;
    return objects;
}

MvPolylineViewShared *make(QQmlEngine *engine)
{
    QQmlComponent component(engine);
    component.setData(QByteArrayLiteral("import Mirvale.Views\nMVLPolylineViewShared {}\n"), QUrl());
    QObject *made = component.create();
    auto *shared = qobject_cast<MvPolylineViewShared *>(made);
    // Creation may fail or yield another type; deleting covers both, as made is then null or an
    // unwanted object.
    if (!shared) {
        delete made;
        qWarning().noquote() << "[FAIL] polyline views: shared object not made:" << component.errorString();
        return nullptr;
    }
    shared->setParent(engine);
    return shared;
}

}  // namespace

MvPolylineViewShared::MvPolylineViewShared(QObject *parent)
    : QObject(parent)
{
}

MvPolylineViewShared *MvPolylineViewShared::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    auto &objects = sharedObjects();
    const auto found = objects.constFind(engine);
    // Testing for the entry, not its value, lets a recorded null return without another attempt.
    if (found != objects.constEnd())
        return found->data();
    MvPolylineViewShared *shared = make(engine);
    objects.insert(engine, shared);
    // Another engine may later live at the same address.
    QObject::connect(engine, &QObject::destroyed, [engine] { sharedObjects().remove(engine); });
    return shared;
}

void MvPolylineViewShared::setFrameMinSize(qreal size)
{
    if (size == m_frameMinSize)
        return;
    m_frameMinSize = size;
    Q_EMIT frameMinSizeChanged();
}

void MvPolylineViewShared::setHighlightedColor(const QColor &color)
{
    if (color == m_highlightedColor)
        return;
    m_highlightedColor = color;
    Q_EMIT highlightedColorChanged();
}

void MvPolylineViewShared::setIsOnSnapshotView(bool on)
{
    if (on == m_isOnSnapshotView)
        return;
    // Stored before the signal, because updateLayer reads the flag back while handling it.
    m_isOnSnapshotView = on;
    Q_EMIT isOnSnapshotViewChanged();
}

void MvPolylineViewShared::setCoordinatorAcquiring(bool acquiring)
{
    if (acquiring == m_coordinatorAcquiring)
        return;
    m_coordinatorAcquiring = acquiring;
    Q_EMIT coordinatorAcquiringChanged();
}
