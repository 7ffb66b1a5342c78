/*
 * Gives the three steps of a stroke a default that ignores its arguments and reports
 * ResultNotHandled, so a tool that overrides none of them leaves drawing freehand.
 */
#include "MvDrawingTool.h"

int MvDrawingTool::begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    Q_UNUSED(canvas)
    Q_UNUSED(pos)
    Q_UNUSED(points)
    return ResultNotHandled;
}

int MvDrawingTool::move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    Q_UNUSED(canvas)
    Q_UNUSED(pos)
    Q_UNUSED(points)
    return ResultNotHandled;
}

int MvDrawingTool::end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    Q_UNUSED(canvas)
    Q_UNUSED(pos)
    Q_UNUSED(points)
    return ResultNotHandled;
}
