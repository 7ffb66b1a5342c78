#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include "MvFrameMargins.h"

class MvCanvasView;
class MvItemModel;
class MvPageView;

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
    // A selected item: where it stands before the move and the unit it moves with.
    struct Member
    {
        MvItemModel *model;
        QPointF position;
        qsizetype unit;
    };
    // Items of one group move as one block; a unit holds no list of its members, so that a
    // call for thousands of items makes two flat tables instead of one allocation per group.
    struct Unit
    {
        QRectF frame;
        int z = 0;
    };

    QRectF frameOf(MvItemModel *model, MvPageView *pageView);
    // Members and units in the order of the models; a group's unit stands where its first
    // member does. Each item is read once, in one visit: its view's frame, its z, its group
    // and its position.
    void collect(const QList<MvItemModel *> &models);
    // The unit indices sorted by centre along the axis (ties: smaller z first).
    QList<qsizetype> sortedByCentre(bool horizontal) const;

    QPointer<MvCanvasView> m_canvas;
    QList<Member> m_members;
    QList<Unit> m_units;
    MvFrameMargins m_margins;
};
