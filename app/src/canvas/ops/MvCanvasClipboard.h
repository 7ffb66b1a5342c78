#pragma once

#include <QList>
#include <QPointF>

class MvCanvasView;
class MvItemModel;
class MvPageModel;

// The canvas's copies of items: duplicating (also a whole page's items), the canvas clipboard
// (copy, paste, clear) and the infinite-clone drag (begin, move, end). Copies get fresh group
// names, one per source group, and z values from the page's next z order in the sources'
// stacking order, so copies never merge with other groups or tie with other items.
//
// A short-lived helper over one canvas (MvCanvasView delegates its invokables here). The state
// it works on lives in the canvas: the clipboard copies and their rectangle, and the last
// duplication (its copies, groups and command) with the infinite-clone flag. Missing page,
// selection or items give false without side effects. Main thread only.
class MvCanvasClipboard
{
public:
    explicit MvCanvasClipboard(MvCanvasView &canvas) : m_canvas(canvas) {}

    // ---- duplicating ----
    // Copies of the items in the current page, moved by the offset, in one "Duplicate items"
    // step; they become the last duplication and are selected.
    bool duplicateItems(const QList<MvItemModel *> &items, double offsetX, double offsetY);
    bool duplicateSelectedItems(double offsetX, double offsetY);
    // Copies of every item of `source` in the current page, centred as the source page's
    // viewport maps onto the current visible rectangle.
    bool duplicatePageItems(MvPageModel *source);

    // ---- clipboard ----
    bool copySelectedItemsToClipboard();
    bool pasteItemsFromClipboard(double offsetX, double offsetY);
    void clearClipboardItems();

    // ---- infinite clone ----
    bool beginInfiniteCloneItems();
    void moveDuplicatedItems(const QPointF &move);
    bool endInfiniteCloneItems();

private:
    void setHasClipboardItems(bool has);
    // Deletes the clipboard copies, leaving hasClipboardItems to the caller.
    void dropClipboardCopies();
    void forgetLastDuplication();

    MvCanvasView &m_canvas;
};
