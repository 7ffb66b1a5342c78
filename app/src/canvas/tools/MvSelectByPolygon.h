#pragma once

#include <QPointF>
#include <QPointer>

#include "MvCanvasTouchHandler.h"

class MvSelectionView;

// The lasso: one contact draws a free outline, and at finish (with commit) the items inside it
// are selected, those with invalid content and locked ones left out. Fewer than three points
// select the item under the press. With the Control key the outline toggles: the result is the
// symmetric difference with the selection before. Moves shorter than MinStep are not tracked.
class MvSelectByPolygon : public MvCanvasTouchHandler
{
public:
    // The shortest lasso step (canvas units).
    static constexpr double MinStep = 0.75;

    explicit MvSelectByPolygon(MvCanvasView *canvas);

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

private:
    QPointer<MvSelectionView> m_selection;
    QPointF m_lastPoint;
    int m_touchId = 0;
    bool m_isActive = false;
};
