#include "MvToolEdits.h"

#include <QtDebug>

#include "MvCanvasView.h"

// The operations are not part of this canvas build yet: each says so once per call and acts
// as a refusal.
bool MvToolEdits::deleteItems(MvCanvasView *canvas, const QList<MvItemModel *> &items)
{
    if (!canvas)
        return false;
    qInfo() << "[SKIP] deleting items is not available:" << items.size() << "items kept";
    return false;
}

bool MvToolEdits::beginInfiniteCloneItems(MvCanvasView *canvas)
{
    if (!canvas)
        return false;
    qInfo() << "[SKIP] infinite clone is not available";
    return false;
}

void MvToolEdits::moveDuplicatedItems(MvCanvasView *canvas, const QPointF &move)
{
    Q_UNUSED(canvas)
    Q_UNUSED(move)
}

bool MvToolEdits::endInfiniteCloneItems(MvCanvasView *canvas)
{
    Q_UNUSED(canvas)
    return false;
}
