/*
 * Picks the drawing tools out of a list of items, calls end() on those that still report drawing,
 * and counts them.
 */
#include "MvStrandedToolRelease.h"

#include "MvDrawingToolView.h"
#include "MvPaintedDrawingToolView.h"

#include <QPointer>

namespace {

MvDrawingTool *drawingToolOf(QQuickItem *item)
{
    // The cast gives null for a null item, so a tool deleted during the loop comes out as null and
    // is skipped.
    if (auto *painted = qobject_cast<MvPaintedDrawingToolView *>(item))
        return painted;
    if (auto *drawn = qobject_cast<MvDrawingToolView *>(item))
        return drawn;
    return nullptr;
}

} // namespace

int MvStrandedToolRelease::endDrawingTools(QQuickItem *canvas, const QList<QQuickItem *> &tools,
                                           const QPointF &pos)
{
    // A tool's change handlers run QML, which may delete later tools of the list.
    QList<QPointer<QQuickItem>> guarded(tools.cbegin(), tools.cend());
    int ended = 0;
    for (const QPointer<QQuickItem> &item : std::as_const(guarded)) {
        MvDrawingTool *tool = drawingToolOf(item.data());
        if (!tool || !tool->isDrawing())
            continue;
        // end() requires a place for constrained points; no stroke takes them here, so they are
        // dropped.
        QPolygonF ignored;
        tool->end(canvas, pos, ignored);
        ++ended;
    }
    return ended;
}
