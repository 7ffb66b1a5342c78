#pragma once

#include <QPointF>

#include "MvCornerTouchHandler.h"

// Turns the selection about its centre by the angle the contact sweeps around it, starting
// from the selection's rotation at the press.
class MvRotateByCorner : public MvCornerTouchHandler
{
public:
    MvRotateByCorner(MvCanvasView *canvas, const QString &title, int corner);

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;

private:
    QPointF toParent(const QPointF &pos) const;
    double angleOf(const QPointF &p) const;

    QPointF m_centre;
    double m_startAngle = 0;
    double m_startRotation = 0;
};
