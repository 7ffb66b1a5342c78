/*
 * Edits the items of a scene on behalf of the canvas: it deletes, groups, flags, restacks and
 * moves them, recording the changes in transactions. Methods that act on the selection read it
 * through selectedModels; an edit then opens a transaction, changes the models, tracks closures
 * for doing and undoing, and commits. The closures inform the scene coordinator, and several also
 * refresh the page or restore the selection. Because they can run long after the call, they
 * capture a QPointer to the canvas and guarded item lists instead of raw pointers. Order matters:
 * undo steps that need the old state back are tracked before the change.
 */
#include "MvCanvasItemOps.h"

#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSet>

#include <algorithm> // for reverse
#include <cmath>     // for round
#include <memory>    // for make_shared

#include "MvCanvasView.h"
#include "MvCollectorHold.h"
#include "MvGuardedItems.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "XTransaction.h"

namespace {

using Canvas = QPointer<MvCanvasView>;
using Page = QPointer<MvPageModel>;

// deleteAllMediaItems and countMediaItems share this test, so the count matches what the deletion
// would remove. A new media type has to be listed here to be seen by both.
bool isMedia(const MvItemModel *item)
{
    switch (item->type()) {
    case MvModuleItem::TypeVideo:
    case MvModuleItem::TypeAudio:
    case MvModuleItem::TypeThreeD:
        return true;
    default:
        return false;
    }
}

// Meant for tracked steps, which may run after the canvas or the page is gone; with either one
// missing nothing happens.
void refresh(const Canvas &canvas, const Page &page)
{
    if (canvas && page)
        canvas->refreshPage(page);
}

// Null both for a destroyed canvas and for a canvas without a selection view, so the tracked steps
// need to test one pointer only.
MvSelectionView *selectionOf(const Canvas &canvas)
{
    return canvas ? canvas->selection() : nullptr;
}

// Takes the list by value, so the caller's list keeps its nulls. Callers filter first because they
// then read first()->page() without a check of their own; a list of nulls comes back empty.
QList<MvItemModel *> withoutNulls(QList<MvItemModel *> items)
{
    items.removeAll(nullptr);
    return items;
}

// A transaction titled `title` on `page`; null without a page or when the page refuses one.
XTransaction *transactionOn(MvPageModel *page, const QString &title)
{
    return page ? page->createTransaction(title) : nullptr;
}

} // namespace

// Without a selection view the result is an empty list. A non-empty result therefore also proves
// that canvas.selection() is not null, which moveSelectedItems relies on.
QList<MvItemModel *> MvCanvasItemOps::selectedModels(const MvCanvasView &canvas)
{
    MvSelectionView *selection = canvas.selection();
    return selection ? selection->models() : QList<MvItemModel *>();
}

// ---- deleting ----

bool MvCanvasItemOps::deleteItem(MvItemModel *item)
{
    if (!item)
        return false;
    XTransaction *transaction = item->createTransaction(QStringLiteral("Delete item"));
    // The view is unbound from the model and detached from its parent item first, so that it
    // leaves the visual tree at once: deleteLater destroys it only when control returns to the
    // event loop.
    if (QQuickItem *view = m_canvas.findItemView(item, false)) {
        item->unbindView(view);
        view->setParentItem(nullptr);
        view->deleteLater();
    }
    MvPageModel *page = item->page();
    if (!transaction) {
        // An item in no document: nothing can record its removal.
        if (page)
            page->items()->removeOne(item);
        return true;
    }
    // An item that gets a transaction but has no page skips the removal and the notifications; the
    // transaction is still committed and the result is true.
    if (page) {
        const Canvas self(&m_canvas);
        const Page target(page);
        const MvGuardedItems items(QList<MvItemModel *>{item});
        transaction->trackUndo(page, [self, items]() {
            if (self)
                self->coordinator()->notifyInsertItems(items.living());
        });
        page->items()->removeOne(item);
        transaction->refreshDoneUndo(page, [self, target]() { refresh(self, target); });
        transaction->trackDone(page, [self, items, target]() {
            if (self)
                self->coordinator()->notifyDeleteItems(items.living(), target);
        });
    }
    transaction->commit();
    return true;
}

// Adds the removal to a transaction that the caller has opened and will commit; the pointer must
// not be null. The page of the first item decides: items of other pages are ignored, and the first
// entry must not be null, since it is read without a check.
void MvCanvasItemOps::removeItems(const QList<MvItemModel *> &items, XTransaction *transaction)
{
    if (items.isEmpty())
        return;
    MvPageModel *page = items.first()->page();
    if (!page)
        return;
    const QList<MvItemModel *> selected = selectedModels();
    // The selection as it is before the removal. The do step deselects the removed items, so undo
    // needs this copy to select again what was selected, including items that were not removed.
    const MvGuardedItems remembered(selected);
    const QList<MvItemModel *> &onPage = page->items()->items();
    // Each item of the page once, in the order given.
    QSet<MvItemModel *> present(onPage.cbegin(), onPage.cend());
    // For items a, b, a, x with x on another page, the result is a, b: QSet::remove succeeds once
    // for a, fails for the repeat, and fails for x, which was never in the set.
    QList<MvItemModel *> removed;
    for (MvItemModel *item : items) {
        if (present.remove(item))
            removed << item;
    }
    const Canvas self(&m_canvas);
    const Page target(page);
    const MvGuardedItems guarded = removed == selected ? remembered : MvGuardedItems(removed);
    // Undo steps run newest first: recorded before the removal, this one runs once the items
    // are back in the page.
    transaction->trackUndo(page, [self, guarded, target, remembered]() {
        if (!self)
            return;
        const MvCollectorHold hold(self.data());
        self->coordinator()->notifyInsertItems(guarded.living());
        refresh(self, target);
        if (MvSelectionView *selection = self->selection())
            selection->selectModels(remembered.living(), false);
    });
    // Walks the separate list and not the page's own, which changes with each call.
    for (MvItemModel *item : std::as_const(removed))
        page->items()->removeOne(item);
    // The page is handed to the coordinator separately, since the items have already left it when
    // this step runs.
    transaction->trackDone(page, [self, guarded, target]() {
        if (!self)
            return;
        const MvCollectorHold hold(self.data());
        const QList<MvItemModel *> living = guarded.living();
        self->coordinator()->notifyDeleteItems(living, target);
        if (MvSelectionView *selection = self->selection())
            selection->deselectModels(living);
        refresh(self, target);
    });
}

// An empty list, or one of nulls only, counts as done and gives true without a transaction. False
// means that the first item has no page or that the page refused a transaction.
bool MvCanvasItemOps::deleteItems(const QList<MvItemModel *> &items)
{
    const QList<MvItemModel *> chosen = withoutNulls(items);
    if (chosen.isEmpty())
        return true;
    MvPageModel *page = chosen.first()->page();
    XTransaction *transaction = transactionOn(page, QStringLiteral("Delete items"));
    if (!transaction)
        return false;
    removeItems(chosen, transaction);
    transaction->commit();
    return true;
}

// TypeNone works as a wildcard that takes the whole selection. With another type the result is
// true even when no selected item has it, because removeItems returns early on an empty list.
bool MvCanvasItemOps::deleteSelectedItems(int type)
{
    const QList<MvItemModel *> selected = selectedModels();
    MvPageModel *page = m_canvas.pageModel();
    if (selected.isEmpty() || !page)
        return false;
    XTransaction *transaction = page->createTransaction(QStringLiteral("Delete selection"));
    if (!transaction)
        return false;
    QList<MvItemModel *> targets;
    for (MvItemModel *item : selected) {
        if (type == MvModuleItem::TypeNone || item->type() == type)
            targets << item;
    }
    removeItems(targets, transaction);
    transaction->commit();
    return true;
}

// Unlike removeItems, it trusts its input: targets must be distinct items of this page, as both
// callers ensure by collecting them from the page's own list. Its do step reports a page reset
// instead of a deletion of single items. The caller opens and commits the transaction, which may
// span several pages.
void MvCanvasItemOps::removeFromPage(MvPageModel *page, const QList<MvItemModel *> &targets,
                                     XTransaction *transaction)
{
    const QList<MvItemModel *> selected = selectedModels();
    const MvGuardedItems remembered(selected);
    const Canvas self(&m_canvas);
    const Page target(page);
    // Deleting what is selected is the rule: one guard per item then serves both lists.
    const MvGuardedItems guarded = targets == selected ? remembered : MvGuardedItems(targets);
    // Recorded before the removal, so that on undo it runs once the items are back.
    transaction->trackUndo(page, [self, guarded, target, remembered]() {
        if (!self)
            return;
        const MvCollectorHold hold(self.data());
        refresh(self, target);
        if (MvSelectionView *selection = self->selection())
            selection->selectModels(remembered.living(), false);
        self->coordinator()->notifyInsertItems(guarded.living());
    });
    // Equal counts mean that the whole page goes, because targets holds distinct items of this
    // page; duplicates in it would make this comparison wrong. With 5 items on the page and 5
    // targets the list is cleared in one call, with 4 targets they are removed one by one.
    if (targets.size() == page->items()->count()) {
        page->items()->clear();
    } else {
        for (MvItemModel *item : targets)
            page->items()->removeOne(item);
    }
    transaction->trackDone(page, [self, guarded, target]() {
        if (!self)
            return;
        const MvCollectorHold hold(self.data());
        if (MvSelectionView *selection = self->selection())
            selection->deselectModels(guarded.living());
        refresh(self, target);
        self->coordinator()->notifyResetPage(target);
    });
}

bool MvCanvasItemOps::deleteAllItems(bool includingSpecialItems)
{
    MvPageModel *page = m_canvas.pageModel();
    if (!page || page->items()->isEmpty())
        return false;
    QList<MvItemModel *> targets;
    targets.reserve(page->items()->count());
    // Without includingSpecialItems, an item has to pass all three tests to be deleted: one that
    // is locked, is an infinite clone or has no valid content stays on the page.
    for (MvItemModel *item : page->items()->items()) {
        if (includingSpecialItems
            || (!item->isLocked() && !item->isInfiniteClone() && item->isContentValid()))
            targets << item;
    }
    XTransaction *transaction = page->createTransaction(QStringLiteral("Delete all"));
    if (!transaction)
        return false;
    removeFromPage(page, targets, transaction);
    transaction->commit();
    return true;
}

bool MvCanvasItemOps::deleteAllMediaItems()
{
    MvSceneModel *scene = m_canvas.sceneModel();
    if (!scene)
        return false;
    // The transaction belongs to the scene and not to a page, so the removals on all pages form a
    // single undo step. Pages without media add nothing to it.
    XTransaction *transaction = scene->createTransaction(QStringLiteral("Delete all media"));
    if (!transaction)
        return false;
    for (MvPageModel *page : scene->pages()->items()) {
        QList<MvItemModel *> targets;
        for (MvItemModel *item : page->items()->items()) {
            if (isMedia(item))
                targets << item;
        }
        if (!targets.isEmpty())
            removeFromPage(page, targets, transaction);
    }
    transaction->commit();
    return true;
}

int MvCanvasItemOps::countMediaItems(const MvCanvasView &canvas)
{
    MvSceneModel *scene = canvas.sceneModel();
    if (!scene)
        return 0;
    int count = 0;
    for (MvPageModel *page : scene->pages()->items()) {
        for (MvItemModel *item : page->items()->items())
            count += isMedia(item) ? 1 : 0;
    }
    return count;
}

// ---- updating ----

bool MvCanvasItemOps::updateItem(MvItemModel *item, const QVariantMap &props)
{
    if (!item)
        return false;
    XTransaction *transaction = item->createTransaction(QStringLiteral("Update item"));
    // A size written here is the item's new frame, not a stretch of its content.
    const bool stretchable = item->isContentStretchable();
    item->setIsContentStretchable(false);
    // QVariantMap iterates in key order, so "height" is written before "width", whatever order the
    // caller filled it in. A key that cannot be written is logged and the rest still follow; the
    // result stays true.
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (!QQmlProperty::write(item, it.key(), it.value()))
            qWarning("[FAIL] \"Update item\": cannot write %s", qPrintable(it.key()));
    }
    // Put back before the commit and also after failed writes, so that the item does not keep the
    // temporary value.
    item->setIsContentStretchable(stretchable);
    if (transaction)
        transaction->commit();
    return true;
}

// ---- grouping ----

bool MvCanvasItemOps::groupItems(const QList<MvItemModel *> &items, const QString &groupName)
{
    const QList<MvItemModel *> members = withoutNulls(items);
    if (members.isEmpty())
        return false;
    MvPageModel *page = members.first()->page();
    XTransaction *transaction = transactionOn(page, QStringLiteral("Group items"));
    if (!transaction)
        return false;
    // The map is known only after the group is formed, but the undo step must be recorded
    // before it, to run after the names and z values are back: it reads the map from here.
    const auto map = std::make_shared<MvGuardedGroups>();
    const Canvas self(&m_canvas);
    transaction->trackUndo(page, [self, map]() {
        if (self)
            self->coordinator()->notifyUngroupItems(map->living());
    });
    QList<MvItemModel *> restacked;
    // The map is keyed by the name that createGroup returns and not by groupName, which is empty
    // when the call comes from groupSelectedItems. Filling the map through the shared pointer
    // makes the result visible to the undo step tracked above.
    const QString name = page->createGroup(members, groupName, &restacked);
    *map = MvGuardedGroups(MvSceneCoordinator::GroupMap{{name, {members, restacked}}});
    // The same items are still selected, but their group names have changed, and with them
    // possibly the answer of isSelectedItemsInOneGroup; listeners learn of it only through this
    // signal.
    if (MvSelectionView *selection = m_canvas.selection())
        Q_EMIT selection->selectionChanged();
    transaction->trackDone(page, [self, map]() {
        if (self)
            self->coordinator()->notifyGroupItems(map->living());
    });
    transaction->commit();
    return true;
}

bool MvCanvasItemOps::ungroupItems(const QList<MvItemModel *> &items)
{
    const QList<MvItemModel *> members = withoutNulls(items);
    if (members.isEmpty())
        return false;
    MvPageModel *page = members.first()->page();
    XTransaction *transaction = transactionOn(page, QStringLiteral("Ungroup items"));
    if (!transaction)
        return false;
    // Has to be read before removeGroup, as the coordinator is told the old name both when the
    // group is dissolved and when undo brings it back.
    const QString name = members.first()->groupName();
    const Canvas self(&m_canvas);
    const MvGuardedGroups groups(MvSceneCoordinator::GroupMap{{name, {members, {}}}});
    // Recorded before the names are cleared, so that on undo it runs once they are back.
    transaction->trackUndo(page, [self, groups]() {
        if (self)
            self->coordinator()->notifyGroupItems(groups.living());
    });
    page->removeGroup(members);
    if (MvSelectionView *selection = m_canvas.selection())
        Q_EMIT selection->selectionChanged();
    transaction->trackDone(page, [self, groups]() {
        if (self)
            self->coordinator()->notifyUngroupItems(groups.living());
    });
    transaction->commit();
    return true;
}

bool MvCanvasItemOps::groupSelectedItems()
{
    // Grouping needs at least two items that do not already form one group. Items from different
    // groups, or a mix of grouped and ungrouped ones, are accepted.
    const QList<MvItemModel *> selected = selectedModels();
    if (!m_canvas.pageModel() || selected.size() < 2 || isSelectedItemsInOneGroup(m_canvas))
        return false;
    return groupItems(selected, QString());
}

bool MvCanvasItemOps::ungroupSelectedItems()
{
    const QList<MvItemModel *> selected = selectedModels();
    if (!m_canvas.pageModel() || selected.isEmpty())
        return false;
    return ungroupItems(selected);
}

bool MvCanvasItemOps::isSelectedItemsInOneGroup(const MvCanvasView &canvas)
{
    const QList<MvItemModel *> selected = selectedModels(canvas);
    if (!canvas.pageModel() || selected.isEmpty())
        return false;
    // Ungrouped items all have the empty name, so without the check below two of them would pass
    // as one group. A single selected item with a group name gives true, even if other members of
    // its group are not selected.
    const QString name = selected.first()->groupName();
    if (name.isEmpty())
        return false;
    for (const MvItemModel *item : selected) {
        if (item->groupName() != name)
            return false;
    }
    return true;
}

// ---- locking and infinite clones ----

bool MvCanvasItemOps::lockAllItems()
{
    MvPageModel *page = m_canvas.pageModel();
    if (!page || page->items()->isEmpty())
        return false;
    // Only items that are unlocked now are collected, so undo leaves earlier locks alone: with A
    // locked and B and C not, the targets are B and C, and undoing unlocks just these two.
    QList<MvItemModel *> targets;
    for (MvItemModel *item : page->items()->items()) {
        if (!item->isLocked())
            targets << item;
    }
    if (targets.isEmpty())
        return true;
    XTransaction *transaction = page->createTransaction(QStringLiteral("Lock all items"));
    if (!transaction)
        return true;
    const Canvas self(&m_canvas);
    const MvGuardedItems guarded(targets);
    // Does the actual locking, for both directions; nothing is flagged outside the tracked steps.
    // The selection is emptied before the flags change. If the canvas is gone, the deselection is
    // skipped but the items still get their flag.
    const auto lockAll = [self, guarded](bool locked) {
        if (MvSelectionView *selection = selectionOf(self))
            selection->deselectAll();
        for (MvItemModel *item : guarded.living())
            item->setIsLocked(locked);
    };
    transaction->trackDone(page, [lockAll]() { lockAll(true); });
    transaction->trackUndo(page, [lockAll]() { lockAll(false); });
    transaction->commit();
    return true;
}

bool MvCanvasItemOps::lockSelectedItems(bool locked)
{
    return applyToSelection(locked ? QStringLiteral("Lock selected items")
                                   : QStringLiteral("Unlock selected items"),
                            Flag::Locked, locked);
}

bool MvCanvasItemOps::makeSelectedItemsInfiniteClone(bool isInfiniteClone)
{
    return applyToSelection(isInfiniteClone ? QStringLiteral("Infinite clone selected items")
                                            : QStringLiteral("Uninfinite clone selected items"),
                            Flag::InfiniteClone, isInfiniteClone);
}

// Common path for locking and infinite cloning, in both directions. True means that the request
// was recorded, not that the items were flagged: that depends on the coordinator's answer.
bool MvCanvasItemOps::applyToSelection(const QString &title, Flag flag, bool value)
{
    MvPageModel *page = m_canvas.pageModel();
    const QList<MvItemModel *> selected = selectedModels();
    if (!page || selected.isEmpty())
        return false;
    XTransaction *transaction = page->createTransaction(title);
    if (!transaction)
        return false;
    const Canvas self(&m_canvas);
    const MvGuardedItems guarded(selected);
    // Asks the coordinator for the items; once granted they are selected (replacing the
    // selection) and flagged, else the selection is emptied. The answer may come later.
    const auto acquireAndApply = [self, guarded, flag](bool on) {
        if (!self)
            return;
        // The callback captures the guarded values again instead of referring to the outer
        // closure, because it may run after that closure has returned. Canvas, selection and items
        // are therefore looked up afresh inside it.
        self->coordinator()->tryAcquireItems(guarded.living(), [self, guarded, flag, on](
                                                                   bool granted) {
            MvSelectionView *selection = selectionOf(self);
            if (!granted) {
                if (selection)
                    selection->deselectAll();
                return;
            }
            if (!self)
                return;
            const QList<MvItemModel *> items = guarded.living();
            if (selection) {
                selection->selectModels(items, false);
                if (flag == Flag::Locked)
                    selection->setIsLocked(on);
                else
                    selection->setIsInfiniteClone(on);
            }
            // The selection keeps out locked (infinite-clone) items that are neither alone nor
            // a whole group, and writes nothing when its own flag already has the value: the
            // items get the flag themselves.
            for (MvItemModel *item : items) {
                if (flag == Flag::Locked)
                    item->setIsLocked(on);
                else
                    item->setIsInfiniteClone(on);
            }
            self->coordinator()->notifyUpdateItems(items);
        });
    };
    // Undo takes the same route with the opposite value, so it also has to acquire the items and
    // leaves them unflagged or flagged as they are when refused.
    transaction->trackDone(page, [acquireAndApply, value]() { acquireAndApply(value); });
    transaction->trackUndo(page, [acquireAndApply, value]() { acquireAndApply(!value); });
    transaction->commit();
    return true;
}

// ---- restacking and moving ----

bool MvCanvasItemOps::flipSelectedItemsForward()
{
    return flipSelectedItems(true);
}

bool MvCanvasItemOps::flipSelectedItemsBackward()
{
    return flipSelectedItems(false);
}

bool MvCanvasItemOps::flipSelectedItems(bool forward)
{
    MvPageModel *page = m_canvas.pageModel();
    const QList<MvItemModel *> selectedList = selectedModels();
    if (!page || selectedList.isEmpty())
        return false;
    const QSet<MvItemModel *> selected(selectedList.cbegin(), selectedList.cend());
    // Walked from the far end towards the near one, each selected item goes to the near end
    // (top when flipping forward) just past the item there, so the selected items keep their
    // order among themselves.
    QList<MvItemModel *> zList = page->items()->toZOrderList();
    if (!forward)
        std::reverse(zList.begin(), zList.end());
    // Tracks the stacking as it develops, with the near end last, while zList keeps the original
    // order for the loop and for the comparison afterwards.
    QList<MvItemModel *> work = zList;
    XTransaction *transaction = page->createTransaction(forward ? QStringLiteral("Flip forward")
                                                               : QStringLiteral("Flip backward"));
    if (!transaction)
        return false;
    QList<MvItemModel *> changed;
    // Forward with A, B, C at z 0, 1, 2 and A and B selected: A goes past C to 3, then B past A to
    // 4, giving C, A, B. An item that is already last in work is left where it is.
    for (MvItemModel *item : std::as_const(zList)) {
        if (!selected.contains(item) || work.last() == item)
            continue;
        // Rounding moves the value by at most 0.5, so one whole step from it still lands strictly
        // beyond the item at the end: past 2.4 the target is 3, past 2.5 it is 4 forward and 2
        // backward.
        const double end = std::round(work.last()->z());
        const double target = forward ? end + 1 : end - 1;
        work.removeOne(item);
        work.append(item);
        if (item->z() != target) {
            item->setZ(target);
            changed << item;
        }
    }
    // Compares the order, not the z values. With B and C selected in A, B, C, B first passes C and
    // C then passes B, which ends in A, B, C again: no flip to record, so the transaction is
    // abandoned and the result is false.
    if (work == zList) {
        transaction->abandon();
        return false;
    }
    const Canvas self(&m_canvas);
    const MvGuardedItems guarded(changed);
    transaction->refreshRedoUndo(page, [self, guarded]() {
        if (self)
            self->coordinator()->notifyUpdateItems(guarded.living());
    });
    transaction->commit();
    return true;
}

bool MvCanvasItemOps::moveSelectedItems(double offsetX, double offsetY)
{
    MvPageModel *page = m_canvas.pageModel();
    MvSelectionView *selection = m_canvas.selection();
    const QList<MvItemModel *> selected = selectedModels();
    if (!page || selected.isEmpty())
        return false;
    XTransaction *transaction = page->createTransaction(QStringLiteral("Move selected items"));
    if (!transaction)
        return false;
    // The offset is in the selection frame's coordinates, as if the frame were dragged; the
    // items move by its image in page coordinates.
    QPointF offset(offsetX, offsetY);
    // selection is not null here, since the selected list is not empty.
    QQuickItem *frameParent = selection->parentItem();
    QQuickItem *content = m_canvas.pageContentLayer();
    // Subtracting the mapped origin cancels the translation between the two items and leaves scale
    // and rotation. If the content is shown at twice the frame parent's scale, an offset of (10,
    // 0) becomes (5, 0). With either item missing, the offset is used unchanged.
    if (frameParent && content)
        offset = content->mapFromItem(frameParent, offset) - content->mapFromItem(frameParent, {});
    // The items moved are those selected now, whatever is selected when an undo or redo runs.
    const Canvas self(&m_canvas);
    const MvGuardedItems guarded(selected);
    // Moves relative to the current positions, so undo is the same call with the negated offset
    // and no old positions need storing. The items move even when the canvas is gone; only the
    // notification depends on it.
    const auto moveBy = [self, guarded](const QPointF &delta) {
        const QList<MvItemModel *> items = guarded.living();
        for (MvItemModel *item : items)
            item->setPosition(item->position() + delta);
        if (self)
            self->coordinator()->notifyUpdateItems(items);
    };
    transaction->trackDone(page, [moveBy, offset]() { moveBy(offset); });
    transaction->trackUndo(page, [moveBy, offset]() { moveBy(-offset); });
    transaction->commit();
    return true;
}
