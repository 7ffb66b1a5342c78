#pragma once

#include <QPointF>
#include <QPointer>

#include <memory>  // for the task queue

#include "MvCanvasTouchHandler.h"

class MvPathShape;
class XDispatch;

// The laser pointer: one contact draws a trail that fades from its tail. Every point added is
// taken off again TailDelay ms later by a "chopTail" task on the handler's own queue (on the
// main thread); a contact at rest keeps a highlighted dot that the last task renews. The trail
// is drawn on the canvas's laser-pointer shape, or on the shape given with setTrailShape (the
// wiping eraser draws its trail and head this way). The shape is hidden between gestures.
//
// finish() and the destructor cancel the pending tasks, so none runs for a closed gesture.
class MvLaserPointerHandler : public MvCanvasTouchHandler
{
public:
    // How long a trail point lives (ms).
    static constexpr int TailDelay = 100;

    explicit MvLaserPointerHandler(MvCanvasView *canvas);
    ~MvLaserPointerHandler() override;

    // Null: the canvas's laser-pointer shape.
    void setTrailShape(MvPathShape *shape) { m_trailShape = shape; }
    // The shape drawn on now; null when there is none.
    MvPathShape *trailShape() const;
    // The life of a trail point (tests shorten it to run the tail without waiting).
    void setTailDelay(int ms) { m_tailDelay = ms; }
    bool isActive() const { return m_isActive; }

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

private:
    void chopTail(double width, int modifiers);

    std::shared_ptr<XDispatch> m_queue;
    QPointer<MvPathShape> m_trailShape;
    QPointer<MvPathShape> m_drawnShape;
    QPointF m_lastPoint;
    int m_touchId = 0;
    int m_tailDelay = TailDelay;
    bool m_isActive = false;
};
