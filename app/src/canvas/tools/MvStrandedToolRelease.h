#pragma once

#include <QList>
#include <QPointF>

class QQuickItem;

// A stationery tool is made to draw by a press on its drawing zone, which then falls through to
// the canvas; only the pen's end of the stroke clears that state again. When the pen never took
// the stroke (another contact already held a tool, the press was refused, the canvas showed no
// page) or the stroke was cut short by a finish, the tool would stay in charge: the next stroke
// anywhere would snap to it and the wheel and the tools' own gestures would stay blocked.
// At the end of every canvas gesture, therefore, the tools still drawing are ended.
class MvStrandedToolRelease
{
public:
    // Ends (as the pen would at a release at `pos`) every drawing tool among `tools` that is
    // still drawing; returns how many were.
    static int endDrawingTools(QQuickItem *canvas, const QList<QQuickItem *> &tools,
                               const QPointF &pos);
};
