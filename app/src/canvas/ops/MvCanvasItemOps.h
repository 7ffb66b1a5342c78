#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class MvCanvasView;
class MvItemModel;
class MvPageModel;
class XTransaction;

// The canvas's item edits that need no copies: delete, update, group and ungroup, lock, restack
// and move. Each runs in one titled transaction whose done and undo steps report the change to
// the canvas's scene coordinator and keep the page view and the selection in step, so one undo
// reverts it and undo and redo reach a shared room like the edit itself.
//
// A short-lived helper over one canvas (MvCanvasView delegates its invokables here); it keeps no
// state. Steps hold the canvas, pages and items guarded: whatever is gone by an undo or redo is
// skipped. Missing page, selection or items give false without side effects. Main thread only.
class MvCanvasItemOps
{
public:
    explicit MvCanvasItemOps(MvCanvasView &canvas) : m_canvas(canvas) {}

    // ---- deleting ----
    bool deleteItem(MvItemModel *item);
    bool deleteItems(const QList<MvItemModel *> &items);
    // Only the selected items of `type` unless it is 0 (MvModuleItem::TypeNone).
    bool deleteSelectedItems(int type);
    // Without includingSpecialItems, locked items, infinite clones and items whose content is
    // not valid stay.
    bool deleteAllItems(bool includingSpecialItems);
    // Video, audio and 3D items of every page, in one undo step.
    bool deleteAllMediaItems();
    static int countMediaItems(const MvCanvasView &canvas);

    // ---- updating ----
    // Writes each entry as a QML property of the item, in key order, with content stretching
    // off meanwhile.
    bool updateItem(MvItemModel *item, const QVariantMap &props);

    // ---- grouping ----
    bool groupItems(const QList<MvItemModel *> &items, const QString &groupName);
    bool ungroupItems(const QList<MvItemModel *> &items);
    bool groupSelectedItems();
    bool ungroupSelectedItems();
    static bool isSelectedItemsInOneGroup(const MvCanvasView &canvas);

    // ---- locking and infinite clones ----
    bool lockAllItems();
    bool lockSelectedItems(bool locked);
    bool makeSelectedItemsInfiniteClone(bool isInfiniteClone);

    // ---- restacking and moving ----
    bool flipSelectedItemsForward();
    bool flipSelectedItemsBackward();
    bool moveSelectedItems(double offsetX, double offsetY);

private:
    enum class Flag { Locked, InfiniteClone };

    static QList<MvItemModel *> selectedModels(const MvCanvasView &canvas);
    QList<MvItemModel *> selectedModels() const { return selectedModels(m_canvas); }
    // Removes the items from their (the first item's) page inside `transaction`, with the steps
    // that tell the coordinator and keep the selection in step.
    void removeItems(const QList<MvItemModel *> &items, XTransaction *transaction);
    // Removes `targets` from `page` inside `transaction` with the steps of a page reset.
    void removeFromPage(MvPageModel *page, const QList<MvItemModel *> &targets,
                        XTransaction *transaction);
    // Done and undo steps that acquire the items and set the flag to `value`, respectively back.
    bool applyToSelection(const QString &title, Flag flag, bool value);
    bool flipSelectedItems(bool forward);

    MvCanvasView &m_canvas;
};
