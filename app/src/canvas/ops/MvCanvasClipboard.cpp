#include "MvCanvasClipboard.h"

#include <QHash>
#include <QPointer>

#include <memory>  // for make_shared
#include <utility> // for exchange

#include "MvCanvasView.h"
#include "MvClipboardMedia.h"
#include "MvCollectorHold.h"
#include "MvFrameMargins.h"
#include "MvGeometry.h"
#include "MvGuardedItems.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "XCommand.h"
#include "XS.h"
#include "XTransaction.h"

namespace {

using Canvas = QPointer<MvCanvasView>;
using Page = QPointer<MvPageModel>;

void refreshPasted(const Canvas &canvas, const Page &page)
{
    if (canvas && page)
        canvas->refreshPage(page);
}

// Copies of `sources` (stacking order) in `page`: moved by `offset`, stacked from the page's
// next z order up, no infinite clones, each source group renamed to one fresh name. The copies
// are appended to the page (recorded by the open transaction) and returned in order; `groups`
// gets their group map.
QList<MvItemModel *> appendCopies(MvPageModel *page, const QList<MvItemModel *> &sources,
                                  const QPointF &offset, MvSceneCoordinator::GroupMap *groups)
{
    QList<MvItemModel *> copies;
    copies.reserve(sources.size());
    QHash<QString, QString> renamed;
    double z = page->items()->nextZOrder();
    for (MvItemModel *source : sortByZOrder(sources)) {
        MvItemModel *copy = source->clone(page);
        if (!copy)
            continue;
        copy->setPosition(copy->position() + offset);
        copy->setZ(z);
        z += 1;
        copy->setIsInfiniteClone(false);
        const QString group = source->groupName();
        if (!group.isEmpty()) {
            QString &name = renamed[group];
            if (name.isEmpty())
                name = XS::makeUniqueName(true);
            copy->setGroupName(name);
            (*groups)[name].first << copy;
        }
        page->items()->append(copy);
        copies << copy;
    }
    return copies;
}

// The bounding rectangle of the selected items in page coordinates, as the canvas's
// itemsBoundingRect gives it, taken from the selection's own views: looking each item's view up
// in the page view would scan the page's views once per item.
QRectF selectedItemsRect(const MvSelectionView *selection)
{
    QList<QPointF> corners;
    corners.reserve(2 * selection->count());
    MvFrameMargins margins;
    for (const QQuickItem *view : selection->views()) {
        const QRectF mapped = mapRectToParent(view, margins.rectOf(view));
        corners << mapped.topLeft() << mapped.bottomRight();
    }
    return corners.isEmpty() ? QRectF(0, 0, 0, 0) : pointsBoundingRect(corners);
}

} // namespace

// ---- duplicating ----

bool MvCanvasClipboard::duplicateItems(const QList<MvItemModel *> &items, double offsetX,
                                       double offsetY)
{
    MvPageModel *page = m_canvas.pageModel();
    QList<MvItemModel *> sources = items;
    sources.removeAll(nullptr);
    if (!page || sources.isEmpty())
        return false;
    // Copies of a large selection are thousands of models and views: collections wait.
    const MvCollectorHold hold(&m_canvas);
    XTransaction *transaction = page->createTransaction(QStringLiteral("Duplicate items"));
    if (!transaction)
        return false;
    // The copies an infinite-clone drag makes are announced when the drag ends.
    MvSelectionView *selection = m_canvas.selection();
    const bool dragged = selection && selection->isInfiniteClone() && offsetX == 0
                         && offsetY == 0;
    const Canvas self(&m_canvas);
    const Page target(page);
    // Recorded before the copies are appended, so that on undo it runs once they are gone.
    const auto made = std::make_shared<MvGuardedItems>();
    transaction->trackUndo(page, [self, target, made, dragged]() {
        if (!self)
            return;
        const MvCollectorHold hold(self.data());
        if (!dragged)
            self->coordinator()->notifyDeleteItems(made->living(), target);
        refreshPasted(self, target);
        if (!dragged && self)
            self->tryDeselectAll();
    });
    MvSceneCoordinator::GroupMap groupMap;
    const QList<MvItemModel *> copies =
        appendCopies(page, sources, QPointF(offsetX, offsetY), &groupMap);
    // One guarded list, shared by the steps and the canvas: each guard of an item costs a
    // visit to it, and the copies are as many as the items selected.
    const MvGuardedItems guarded(copies);
    const MvGuardedGroups groups(groupMap);
    *made = guarded;
    m_canvas.m_lastDuplicates = guarded;
    m_canvas.m_lastDuplicateGroups = groups;

    transaction->trackDone(page, [self, target, guarded, groups, dragged]() {
        if (!self)
            return;
        const MvCollectorHold hold(self.data());
        if (!dragged) {
            self->coordinator()->notifyInsertItems(guarded.living());
            self->coordinator()->notifyGroupItems(groups.living());
        }
        refreshPasted(self, target);
        if (!dragged && self)
            self->trySelectItems(guarded.living());
    });
    m_canvas.m_lastDuplicateCommand = transaction->commit();
    return true;
}

bool MvCanvasClipboard::duplicateSelectedItems(double offsetX, double offsetY)
{
    MvSelectionView *selection = m_canvas.selection();
    if (!m_canvas.pageModel() || !selection || selection->models().isEmpty())
        return false;
    return duplicateItems(selection->models(), offsetX, offsetY);
}

bool MvCanvasClipboard::duplicatePageItems(MvPageModel *source)
{
    MvPageModel *page = m_canvas.pageModel();
    if (!page || !source || source->items()->isEmpty())
        return false;
    XTransaction *transaction =
        page->createTransaction(QStringLiteral("Duplicate items in the page"));
    if (!transaction)
        return false;
    // The source's items sit in a viewport-sized frame at the origin; they land centred in
    // what the current page shows.
    const MvSceneModel *scene = page->scene();
    const QSizeF viewport = scene ? scene->viewport() : QSizeF();
    const QPointF offset = page->visibleRect().center()
                           - QPointF(viewport.width() / 2, viewport.height() / 2);
    // Fresh group names and z values from the page's next z order: a template inserted twice,
    // or onto a page with items, neither merges groups nor ties z values.
    const Canvas self(&m_canvas);
    const Page target(page);
    const auto made = std::make_shared<MvGuardedItems>();
    transaction->trackUndo(page, [self, target, made]() {
        if (!self)
            return;
        self->coordinator()->notifyDeleteItems(made->living(), target);
        refreshPasted(self, target);
    });
    MvSceneCoordinator::GroupMap groupMap;
    const QList<MvItemModel *> copies =
        appendCopies(page, source->items()->items(), offset, &groupMap);
    *made = MvGuardedItems(copies);

    const MvGuardedGroups groups(groupMap);
    transaction->trackDone(page, [self, target, made, groups]() {
        if (!self)
            return;
        self->coordinator()->notifyInsertItems(made->living());
        if (!groups.isEmpty())
            self->coordinator()->notifyGroupItems(groups.living());
        refreshPasted(self, target);
    });
    transaction->commit();
    return true;
}

// ---- clipboard ----

bool MvCanvasClipboard::copySelectedItemsToClipboard()
{
    MvSelectionView *selection = m_canvas.selection();
    MvPageModel *page = m_canvas.pageModel();
    if (!selection || selection->models().isEmpty() || !page)
        return false;
    const QList<MvItemModel *> sources = sortByZOrder(selection->models());
    const MvCollectorHold hold(&m_canvas);
    double z = page->items()->nextZOrder();
    // The flag is set once at the end: a copy over a full clipboard does not blink it.
    dropClipboardCopies();
    const QString mediaFolder = MvClipboardMedia::makeFolder();
    QList<MvItemModel *> copies;
    for (MvItemModel *source : sources) {
        MvItemModel *copy = source->clone(&m_canvas);
        if (!copy)
            continue;
        copy->setZ(z);
        z += 1;
        MvClipboardMedia::copyInto(copy, mediaFolder, int(copies.size()));
        copies << copy;
    }
    m_canvas.m_clipboardItems = copies;
    m_canvas.m_clipboardRect = m_canvas.itemsBoundingRect(copies);
    setHasClipboardItems(!copies.isEmpty());
    return !copies.isEmpty();
}

void MvCanvasClipboard::clearClipboardItems()
{
    dropClipboardCopies();
    setHasClipboardItems(false);
}

void MvCanvasClipboard::dropClipboardCopies()
{
    const QList<MvItemModel *> copies = std::exchange(m_canvas.m_clipboardItems, {});
    for (MvItemModel *copy : copies) {
        copy->setParent(nullptr);
        copy->deleteLater();
    }
}

void MvCanvasClipboard::setHasClipboardItems(bool has)
{
    if (m_canvas.m_hasClipboardItems == has)
        return;
    m_canvas.m_hasClipboardItems = has;
    Q_EMIT m_canvas.hasClipboardItemsChanged();
}

bool MvCanvasClipboard::pasteItemsFromClipboard(double offsetX, double offsetY)
{
    MvPageModel *page = m_canvas.pageModel();
    const QList<MvItemModel *> copies = m_canvas.m_clipboardItems;
    if (!page || copies.isEmpty())
        return false;
    const QRectF visible = page->visibleRect();
    const QRectF bounds = page->maxVisibleRect();
    const QRectF clip = m_canvas.m_clipboardRect;
    if (clip.width() > bounds.width() || clip.height() > bounds.height())
        return false;

    // Next to the selection (a previous paste stays selected) while that stays in view.
    MvSelectionView *selection = m_canvas.selection();
    if (selection && selection->count() > 0) {
        const QRectF frame = selectedItemsRect(selection);
        const QRectF next(frame.x() + offsetX, frame.y() + offsetY, clip.width(), clip.height());
        if (visible.contains(next))
            return duplicateItems(copies, offsetX + frame.x() - clip.x(),
                                  offsetY + frame.y() - clip.y());
    }

    // Otherwise centred in view, shifted back inside the maximum visible rectangle when it
    // does not fit the view.
    QPointF centre = visible.center();
    QRectF pasted(centre - QPointF(clip.width() / 2, clip.height() / 2), clip.size());
    if (!visible.contains(pasted)) {
        if (pasted.left() < bounds.left())
            centre.rx() += bounds.left() - pasted.left();
        else if (pasted.right() > bounds.right())
            centre.rx() += bounds.right() - pasted.right();
        if (pasted.top() < bounds.top())
            centre.ry() += bounds.top() - pasted.top();
        else if (pasted.bottom() > bounds.bottom())
            centre.ry() += bounds.bottom() - pasted.bottom();
    }
    const QPointF offset = centre - QPointF(clip.width() / 2, clip.height() / 2) - clip.topLeft();
    return duplicateItems(copies, offset.x(), offset.y());
}

// ---- infinite clone ----

bool MvCanvasClipboard::beginInfiniteCloneItems()
{
    MvSelectionView *selection = m_canvas.selection();
    if (!selection || selection->models().isEmpty() || !m_canvas.pageModel()
        || m_canvas.m_isCloningInfinitely)
        return false;
    if (!duplicateItems(selection->models(), 0, 0))
        return false;
    m_canvas.m_isCloningInfinitely = true;
    return true;
}

void MvCanvasClipboard::moveDuplicatedItems(const QPointF &move)
{
    for (MvItemModel *copy : m_canvas.m_lastDuplicates.living())
        copy->setPosition(copy->position() + move);
}

bool MvCanvasClipboard::endInfiniteCloneItems()
{
    MvPageModel *page = m_canvas.pageModel();
    if (!page)
        return false;
    XCommand *duplication = m_canvas.m_lastDuplicateCommand;
    if (!duplication) {
        // The duplication's command is gone (the history was cleared) or was never made (the
        // duplication was nested in another edit): nothing to join. The drag is over all the
        // same, or no later drag could ever begin.
        forgetLastDuplication();
        return false;
    }
    XTransaction *transaction =
        page->createTransaction(QStringLiteral("Duplicate items of infinite clone"));
    if (!transaction)
        return false;
    transaction->link(duplication);
    const Canvas self(&m_canvas);
    const Page target(page);
    const MvGuardedItems copies = m_canvas.m_lastDuplicates;
    const MvGuardedGroups groups = m_canvas.m_lastDuplicateGroups;
    transaction->trackDone(page, [self, target, copies, groups]() {
        if (!self)
            return;
        self->coordinator()->notifyInsertItems(copies.living());
        self->coordinator()->notifyGroupItems(groups.living());
        refreshPasted(self, target);
    });
    transaction->trackUndo(page, [self, target, copies]() {
        if (!self)
            return;
        self->coordinator()->notifyDeleteItems(copies.living(), target);
        refreshPasted(self, target);
    });
    transaction->commit();
    forgetLastDuplication();
    return true;
}

void MvCanvasClipboard::forgetLastDuplication()
{
    m_canvas.m_lastDuplicateCommand.clear();
    m_canvas.m_lastDuplicates = MvGuardedItems();
    m_canvas.m_lastDuplicateGroups = MvGuardedGroups();
    m_canvas.m_isCloningInfinitely = false;
}
