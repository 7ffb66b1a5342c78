/*
 * Turns a drag on a selection handle into a new size and position for the selection, or into a new
 * end point when a single line is selected. The press records the contact and the selection's
 * frame, so touchBegin has to succeed before touchUpdate has anything to measure from. A resize
 * goes back to that press on each update, which keeps rounding errors from adding up. The
 * selection takes the new size first and is then moved so that the side opposite the handle stays
 * put.
 */
#include "MvResizeByCorner.h"

#include <QQuickItem>

#include <algorithm>
#include <cmath>
#include <limits>

#include "MvCanvasView.h"
#include "MvLineModel.h"
#include "MvPageModel.h"
#include "MvSelectionView.h"

namespace {

// The corner value is read as a mask: an edge handle sets one of these bits, a corner handle one
// horizontal and one vertical, so left with top is 0x21.
constexpr int LeftBit = 0x01;
constexpr int RightBit = 0x02;
constexpr int TopBit = 0x20;
constexpr int BottomBit = 0x40;

// The minimum is applied last and wins when the two limits cross: bounded(50, 80, 60) gives 80.
// std::clamp would be undefined for such limits.
double bounded(double value, double minimum, double maximum)
{
    return std::max(std::min(value, maximum), minimum);
}

} // namespace

MvResizeByCorner::MvResizeByCorner(MvCanvasView *canvas, const QString &title, int corner)
    : MvCornerTouchHandler(canvas, title, corner)
{
}

bool MvResizeByCorner::touchBegin(int id, const QPointF &pos, double width,
                                  const MvTouchContext &context)
{
    if (!MvCornerTouchHandler::touchBegin(id, pos, width, context))
        return false;
    m_startPoint = pos;
    m_startRect = QRectF(selection()->x(), selection()->y(), selection()->width(),
                         selection()->height());
    return true;
}

bool MvResizeByCorner::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    if (!isEffective() || id != touchId() || selection()->isInfiniteClone())
        return false;
    if (selection()->isSingleLine())
        return moveLineEnd(pos);
    return resize(pos);
}

QSizeF MvResizeByCorner::targetSize(int corner, const QSizeF &start, const QSizeF &current,
                                    const QPointF &p0, const QPointF &p1, const QSizeF &minimum,
                                    const QSizeF &maximum)
{
    double w = start.width();
    double h = start.height();
    if (corner & LeftBit)
        w = bounded(p0.x() + start.width() - p1.x(), minimum.width(), maximum.width());
    else if (corner & RightBit)
        w = bounded(p1.x() + start.width() - p0.x(), minimum.width(), maximum.width());
    if (corner & TopBit)
        h = bounded(p0.y() + start.height() - p1.y(), minimum.height(), maximum.height());
    else if (corner & BottomBit)
        h = bounded(p1.y() + start.height() - p0.y(), minimum.height(), maximum.height());
    const bool diagonal = (corner & (LeftBit | RightBit)) && (corner & (TopBit | BottomBit));
    // A frame of no width or height has no ratio to keep (it would give NaN sizes).
    if (!diagonal || !(start.width() > 0) || !(start.height() > 0))
        return QSizeF(w, h);
    // Either dimension can lead, and the candidate nearer the current size wins. A 200 x 100 start
    // dragged by (50, 10) from the right bottom corner gives 250 x 125 by width and 220 x 110 by
    // height; from a current 200 x 100 the second is chosen.
    const double ratio = start.width() / start.height();
    const QSizeF byWidth(w, w / ratio);
    const QSizeF byHeight(ratio * h, h);
    auto distance = [&current](const QSizeF &s) {
        const double dw = s.width() - current.width();
        const double dh = s.height() - current.height();
        return dw * dw + dh * dh;
    };
    return distance(byWidth) < distance(byHeight) ? byWidth : byHeight;
}

QPointF MvResizeByCorner::anchorOffset(int corner, const QSizeF &start, const QSizeF &size)
{
    // Growth is shared by both sides of the centre, so the centre moves by half of it towards the
    // handle: from 200 to 260 wide, 30 to the right, or -30 for a left handle.
    double dx = (size.width() - start.width()) / 2;
    double dy = (size.height() - start.height()) / 2;
    if (corner & LeftBit)
        dx = -dx;
    if (corner & TopBit)
        dy = -dy;
    return QPointF(dx, dy);
}

bool MvResizeByCorner::moveLineEnd(const QPointF &pos)
{
    const QList<MvItemModel *> models = selection()->models();
    auto *line = models.isEmpty() ? nullptr : qobject_cast<MvLineModel *>(models.first());
    if (!line)
        return true;
    const bool left = corner() == MvSelectionView::CornerLeft;
    const bool right = corner() == MvSelectionView::CornerRight;
    if (!left && !right)
        return true;
    const QQuickItem *handle = proxy();
    const double minimum = handle ? std::hypot(handle->width(), handle->height()) : 0;
    const QPointF d = mapToPage(pos) - mapToPage(m_startPoint);
    const QPointF moved = (left ? line->startPoint() : line->endPoint()) + d;
    const QPointF fixed = left ? line->endPoint() : line->startPoint();
    if (std::hypot(moved.x() - fixed.x(), moved.y() - fixed.y()) < minimum)
        return false;
    if (left)
        line->setStartPoint(moved);
    else
        line->setEndPoint(moved);
    // The reference follows accepted moves only. After a refused one it stays behind, so the next
    // difference still includes the refused distance and the end point catches up with the
    // contact.
    m_startPoint = pos;
    return true;
}

bool MvResizeByCorner::resize(const QPointF &pos)
{
    MvSelectionView *view = selection();
    // Both points go through the same current transform, so their difference is the drag along the
    // selection's own axes, even when it is rotated or has moved since the press.
    const QPointF p0 = view->mapFromItem(canvas(), m_startPoint);
    const QPointF p1 = view->mapFromItem(canvas(), pos);
    QSizeF minimum(0, 0);
    if (const QQuickItem *handle = proxy())
        minimum = QSizeF(2 * handle->width(), 2 * handle->height());
    QSizeF maximum(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    MvPageModel *page = canvas()->pageModel();
    QQuickItem *layer = pageContentLayer();
    if (page && layer && page->maxVisibleRect().isValid())
        maximum = view->mapRectFromItem(layer, page->maxVisibleRect()).size();
    const QSizeF size = targetSize(corner(), m_startRect.size(), view->size(), p0, p1, minimum,
                                   maximum);
    if (!view->resizeSelection(size))
        return false;
    placeAt(size);
    // The items may have limited the size: the anchor follows the size they took.
    if (!fuzzyEqual(view->width(), size.width()) || !fuzzyEqual(view->height(), size.height()))
        placeAt(view->size());
    return true;
}

void MvResizeByCorner::placeAt(const QSizeF &size)
{
    MvSelectionView *view = selection();
    QQuickItem *parent = view->parentItem();
    const QPointF startCentre = m_startRect.center();
    // The offset is in the selection's axes while the position is in the parent's, so it is added
    // in view coordinates and mapped back. At a rotation of 90 degrees an offset of (30, 0) moves
    // the centre by (0, 30) in the parent.
    const QPointF inView = parent ? view->mapFromItem(parent, startCentre) : startCentre;
    const QPointF offset = anchorOffset(corner(), m_startRect.size(), size);
    const QPointF inParent = parent ? view->mapToItem(parent, inView + offset) : inView + offset;
    view->setPosition(inParent - QPointF(size.width() / 2, size.height() / 2));
}
