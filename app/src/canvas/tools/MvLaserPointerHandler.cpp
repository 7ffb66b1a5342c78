/*
 * Draws a trail behind one contact and shortens it again through delayed tasks. touchBegin picks
 * the shape and adds the first point, each touchUpdate adds a point and posts one chopTail, and
 * chopTail takes the oldest point off. When that leaves fewer than two points, chopTail calls
 * touchUpdate itself, which keeps the dot and the next task going until finish.
 */
#include "MvLaserPointerHandler.h"

#include <QPolygonF>

#include "MvCanvasView.h"
#include "MvPathShape.h"
#include "XDispatch.h"

namespace {
const QString ChopTail = QStringLiteral("chopTail");
}

MvLaserPointerHandler::MvLaserPointerHandler(MvCanvasView *canvas)
    : MvCanvasTouchHandler(canvas)
    , m_queue(XDispatch::create(QStringLiteral("MvLaserPointer"), XDispatch::main()))
{
}

MvLaserPointerHandler::~MvLaserPointerHandler()
{
    // The tasks reach into this handler: none may outlive it.
    m_queue->removeAll(false);
}

MvPathShape *MvLaserPointerHandler::trailShape() const
{
    if (m_trailShape)
        return m_trailShape;
    return canvas() ? canvas()->laserPointer() : nullptr;
}

bool MvLaserPointerHandler::touchBegin(int id, const QPointF &pos, double width,
                                       const MvTouchContext &context)
{
    MvPathShape *shape = trailShape();
    if (m_isActive || !shape)
        return false;
    m_isActive = true;
    m_touchId = id;
    // The shape is fixed for the gesture, so a setTrailShape call midway takes effect only at the
    // next begin.
    m_drawnShape = shape;
    shape->clearPoints();
    shape->setVisible(true);
    shape->addPointFrom(canvas(), pos);
    // Passing the press point on again posts the first task; without it a contact that never moves
    // would have none.
    return touchUpdate(id, pos, width, context.modifiers);
}

bool MvLaserPointerHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    if (!m_isActive || id != m_touchId)
        return false;
    MvPathShape *shape = m_drawnShape;
    if (!shape)
        return false;
    // A trail of fewer than two points is a contact at rest: it shows as a highlighted dot.
    shape->setHighlighted(shape->polygon()->count() < 2);
    shape->addPointFrom(canvas(), pos);
    m_queue->postLater(ChopTail, m_tailDelay, [this, width, modifiers] { chopTail(width, modifiers); });
    // Kept in page coordinates; chopTail maps it back before it draws the dot again.
    m_lastPoint = mapToPage(pos);
    return true;
}

bool MvLaserPointerHandler::finish(bool commit)
{
    Q_UNUSED(commit)
    if (!m_isActive)
        return false;
    m_isActive = false;
    m_queue->removeAll(false);
    if (MvPathShape *shape = m_drawnShape) {
        shape->clearPoints();
        shape->setVisible(false);
        shape->setHighlighted(false);
    }
    m_drawnShape.clear();
    return true;
}

void MvLaserPointerHandler::chopTail(double width, int modifiers)
{
    MvPathShape *shape = m_drawnShape;
    if (!m_isActive || !shape)
        return;
    shape->replacePolygonFrom(canvas(), 0, 1, QPolygonF());
    if (shape->polygon()->count() > 1)
        return;
    // The contact rests: its last position comes back as the dot, with a task of its own.
    touchUpdate(m_touchId, mapFromPage(m_lastPoint), width, modifiers);
}
