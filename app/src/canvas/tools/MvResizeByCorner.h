#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "MvCornerTouchHandler.h"

// Resizes the selection from one of its handles: an edge handle changes one dimension, a
// corner handle keeps the start aspect ratio, and the opposite edge or corner stays in place,
// also when the selection is rotated. Sizes stay between twice the handle's size and the page's
// largest visible area. On a single selected line the left and right handles move the line's
// end points instead, refusing to make it shorter than the handle's diagonal.
class MvResizeByCorner : public MvCornerTouchHandler
{
public:
    MvResizeByCorner(MvCanvasView *canvas, const QString &title, int corner);

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;

    // The size a drag of the handle asks for: p0 the press and p1 the contact (selection
    // coordinates), `current` the selection's size now; minimum and maximum sizes bound each
    // dimension that the handle changes. An empty start size keeps no aspect ratio.
    static QSizeF targetSize(int corner, const QSizeF &start, const QSizeF &current,
                             const QPointF &p0, const QPointF &p1, const QSizeF &minimum,
                             const QSizeF &maximum);
    // The offset of the new centre from the start centre (selection coordinates) that keeps
    // the handle's opposite side in place.
    static QPointF anchorOffset(int corner, const QSizeF &start, const QSizeF &size);

private:
    bool moveLineEnd(const QPointF &pos);
    bool resize(const QPointF &pos);
    void placeAt(const QSizeF &size);

    QPointF m_startPoint;
    QRectF m_startRect;
};
