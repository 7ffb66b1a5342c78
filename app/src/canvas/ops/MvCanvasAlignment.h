#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QVarLengthArray>

#include "MvFrameMargins.h"

class MvCanvasView;
class MvItemModel;
class QQuickItem;

// Lines up or spreads the canvas's selected items along one axis. Items of one group move as
// one block (a unit): its frame is the union of the members' frames and its z the smallest
// member z. Frames are the item views' rectangles with their frame margins, in the page's
// content layer; an item without a view counts with its rectangle on the page.
//
// Alignments (MvCanvasView::Alignment 0 to 5) line the units up at the span of all frames;
// the two distributions sort the units by their centre (ties: smaller z first) and spread them
// with equal gaps between the first and the last. The models move in one batch of position
// writes, each recorded as its own step by the caller's transaction; the page and the
// coordinator hear of all the selected items once.
//
// Made on the stack by the canvas for each call. Main thread only.
class MvCanvasAlignment
{
public:
    explicit MvCanvasAlignment(MvCanvasView *canvas);

    // False without a shown page, a selection or two selected items; true otherwise (also
    // when everything is one group and nothing moves).
    bool align(int rule);

private:
    struct Unit
    {
        // Most units are one item: held in place, with no allocation per item.
        QVarLengthArray<MvItemModel *, 1> models;
        QRectF frame;
        int z = 0;
        // Where the unit stood before any sort: the order of the selection's models.
        qsizetype order = 0;
    };

    // The views of the shown page's items, looked up once per call: asking the page view per
    // item would scan its children for each one.
    void collectViews();
    QRectF frameOf(MvItemModel *model) const;
    QList<Unit> unitsOf(const QList<MvItemModel *> &models) const;
    static void sortByCentre(QList<Unit> &units, bool horizontal);

    QPointer<MvCanvasView> m_canvas;
    QHash<MvItemModel *, QQuickItem *> m_views;
    mutable MvFrameMargins m_margins;
};
