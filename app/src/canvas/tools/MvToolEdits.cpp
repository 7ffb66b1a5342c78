/*
 * Forwards each edit to the canvas method of the same name; the null test comes first, so
 * otherwise the canvas's own result is returned.
 */
#include "MvToolEdits.h"

#include "MvCanvasView.h"

bool MvToolEdits::deleteItems(MvCanvasView *canvas, const QList<MvItemModel *> &items)
{
    return canvas && canvas->deleteItems(items);
}

bool MvToolEdits::beginInfiniteCloneItems(MvCanvasView *canvas)
{
    return canvas && canvas->beginInfiniteCloneItems();
}

void MvToolEdits::moveDuplicatedItems(MvCanvasView *canvas, const QPointF &move)
{
    if (canvas)
        canvas->moveDuplicatedItems(move);
}

bool MvToolEdits::endInfiniteCloneItems(MvCanvasView *canvas)
{
    return canvas && canvas->endInfiniteCloneItems();
}
