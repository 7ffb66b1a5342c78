#pragma once

#include <QList>
#include <QPointF>

class MvCanvasView;
class MvItemModel;

// The canvas's item editing operations that the tool handlers start (deleting marked strokes,
// the infinite-clone drag), reached through one place so that the handlers depend on their
// names only here. Each does nothing (false) without a canvas.
class MvToolEdits
{
public:
    MvToolEdits() = delete;

    // Deletes the items in one "Delete items" transaction.
    static bool deleteItems(MvCanvasView *canvas, const QList<MvItemModel *> &items);
    // Copies the selected items in place for an infinite-clone drag; false when the copies of
    // this drag already exist.
    static bool beginInfiniteCloneItems(MvCanvasView *canvas);
    // Moves the copies of the drag by `move` (page units).
    static void moveDuplicatedItems(MvCanvasView *canvas, const QPointF &move);
    // Commits the copies of the drag as one undo step with their duplication.
    static bool endInfiniteCloneItems(MvCanvasView *canvas);
};
