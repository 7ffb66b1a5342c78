/*
 * Converts the canvas's line width from the page content layer's coordinates to those of the
 * target item.
 */
#include "MvToolPenWidth.h"

#include "MvCanvasView.h"
#include "MvGeometry.h"

#include <cmath>

std::optional<double> toolPenWidth(const QQuickItem *canvas, const QQuickItem *target)
{
    const auto *view = qobject_cast<const MvCanvasView *>(canvas);
    const QQuickItem *layer = view ? view->pageContentLayer() : nullptr;
    if (!layer || !target)
        return std::nullopt;
    const double width = mapLengthToItem(target, layer, view->lineWidth());
    // A non-finite width would otherwise reach the tool's stroke points.
    if (!std::isfinite(width))
        return std::nullopt;
    return width;
}
