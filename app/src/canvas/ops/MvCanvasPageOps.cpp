/*
 * Carries out the canvas's page edits as undoable transactions. An edit checks its arguments
 * first, opens a transaction, changes the scene or page, registers the steps that bring views and
 * coordinator up to date, and commits; when the scene refuses an insert, copy or move, the
 * transaction is abandoned instead. Inserting, duplicating and deleting register separate undo and
 * done steps, because the coordinator must hear opposite news in each direction, while moving and
 * updating share one step for both. Steps capture guarded pointers by value, and results not yet
 * known when the undo step is recorded reach it through a shared slot. The background setters all
 * end in commitBackground.
 */
#include "MvCanvasPageOps.h"

#include <QMetaEnum>
#include <QPointer>
#include <QQmlProperty>
#include <QtDebug>

#include <algorithm> // for min, max
#include <memory>    // for make_shared

#include "MvCanvasInsertion.h"
#include "MvCanvasView.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XTransaction.h"

namespace {

// A missing key yields an invalid QVariant, which converts to false, so the coordinator is told
// unless the caller explicitly asks otherwise.
bool noCoordinatorHint(const QVariantMap &props)
{
    return props.value(QStringLiteral("hint_no_coordinator")).toBool();
}

} // namespace

// The methods use the canvas without a null check, so it must be non-null. The recorded steps
// outlive this object and therefore capture their own QPointer to the canvas, never `this`.
MvCanvasPageOps::MvCanvasPageOps(MvCanvasView *canvas)
    : m_canvas(canvas)
{
}

// Built once on the first call and kept for the life of the program, so the returned reference
// stays valid. Matching is exact and case-sensitive.
const QStringList &MvCanvasPageOps::updatablePageKeys()
{
    static const QStringList keys = {
        QStringLiteral("objectName"),     QStringLiteral("backgroundColor"),
        QStringLiteral("backgroundStyle"), QStringLiteral("backgroundImage"),
        QStringLiteral("visibleRect"),    QStringLiteral("maxVisibleRect"),
        QStringLiteral("isWatermarkVisible"),
    };
    return keys;
}

// Takes a page rather than an index because edits shift indexes: if the shown page is at 1 and a
// page is inserted at 0, the shown page is at 2 afterwards. The index is therefore looked up here,
// when the step runs, and not when it is recorded.
void MvCanvasPageOps::refreshAndShow(MvCanvasView *canvas, MvPageModel *page)
{
    canvas->refresh();
    canvas->showPage(canvas->indexOfPage(page));
}

// ---- insert ----

MvPageModel *MvCanvasPageOps::insertPage(int at, const QVariantMap &props)
{
    MvSceneModel *scene = m_canvas->sceneModel();
    if (!scene || !m_canvas->module())
        return nullptr;
    // With three pages, -1 becomes 3, the position behind the last page.
    if (at < 0)
        at = scene->pageCount();
    XTransaction *transaction = scene->createTransaction(QStringLiteral("Insert page"));
    if (!transaction)
        return nullptr;

    const QPointer<MvCanvasView> self(m_canvas);
    const QPointer<MvPageModel> previous(m_canvas->pageModel());
    // Read from the caller's map, because the next line strips the hints from the copy that goes
    // to the scene.
    const bool noCoordinator = noCoordinatorHint(props);
    QVariantMap pageProps = MvCanvasInsertion::withoutHints(props);
    // Only a default: a colour supplied by the caller wins over the canvas's own.
    if (!pageProps.contains(QStringLiteral("backgroundColor")))
        pageProps.insert(QStringLiteral("backgroundColor"), m_canvas->defaultBackgroundColor());

    // Filled once the page exists; the undo step is recorded first so that it runs after the
    // page has left the scene again.
    auto inserted = std::make_shared<QPointer<MvPageModel>>();
    transaction->trackUndo(scene, [self, previous, inserted, noCoordinator]() {
        if (!self)
            return;
        refreshAndShow(self, previous);
        if (!noCoordinator && *inserted)
            self->coordinator()->notifyDeletePage(*inserted);
    });

    MvPageModel *page = scene->insertPage(at, pageProps);
    // On this path `inserted` is still null, so even the undo step recorded above would have no
    // page to report.
    if (!page) {
        transaction->abandon();
        return nullptr;
    }
    *inserted = page;
    // The scale limits belong to the canvas and are copied to the page here, since the scene's
    // insert is given only the property map. deletePage does the same for its replacement page.
    page->setMaxScale(m_canvas->maxScale());
    page->setMinScale(m_canvas->minScale());

    // Shows `previous`, not the new page, so inserting doesn't move the user away. A caller that
    // wants the new page shown must do so itself, as insertPageImage does.
    transaction->trackDone(scene, [self, previous, inserted, noCoordinator]() {
        if (!self)
            return;
        refreshAndShow(self, previous);
        if (!noCoordinator && *inserted)
            self->coordinator()->notifyInsertPage(*inserted, nullptr);
    });
    transaction->commit();
    return page;
}

// Needs a non-null target and an existing scene, neither of which is checked here; insertPageImage
// has returned early when either is missing.
QRectF MvCanvasPageOps::pageImageRect(const QUrl &imageUrl, MvPageModel *target,
                                      const QVariantMap &props) const
{
    // A file without a readable positive size (remote, missing, corrupt) fills the viewport.
    const QSize size = MvCanvasInsertion::imageFileSize(imageUrl);
    if (!size.isValid())
        return QRectF(QPointF(0, 0), m_canvas->sceneModel()->viewport());
    return MvCanvasInsertion::fitImageRect(QSizeF(size), target->visibleRect(), props);
}

MvImageModel *MvCanvasPageOps::insertPageImage(const QUrl &imageUrl, const QVariantMap &props)
{
    MvSceneModel *scene = m_canvas->sceneModel();
    MvModule *module = m_canvas->module();
    if (!scene || !module)
        return nullptr;
    // The image is made before anything else: a registry that cannot make one must leave no
    // page behind, and no peer told of one.
    auto *image = qobject_cast<MvImageModel *>(
        module->createItemModel(MvModuleItem::TypeImage, nullptr, QVariantMap()));
    if (!image) {
        qWarning("[FAIL] the registry makes no image model: no page image inserted");
        return nullptr;
    }
    // Until it is appended to the page's items, the image is this method's to free, so each
    // failing return from here on deletes it.
    XTransaction *transaction = scene->createTransaction(QStringLiteral("Insert page image"));
    if (!transaction) {
        delete image;
        return nullptr;
    }

    // Only the coordinator hint is forwarded to insertPage; the other entries of `props` describe
    // the image and must not end up as page properties.
    const QVariantMap pageProps = {
        {QStringLiteral("hint_no_coordinator"), props.value(QStringLiteral("hint_no_coordinator"))},
    };
    const bool noCoordinator = noCoordinatorHint(pageProps);
    // An empty shown page is reused. Otherwise a page is made right behind it: with the shown page
    // at index 2, insertPage gets 3. insertPage opens and commits a transaction of its own while
    // this one is still open.
    MvPageModel *shown = m_canvas->pageModel();
    MvPageModel *target = shown && shown->items()->count() == 0
                              ? shown
                              : insertPage(m_canvas->indexOfPage(shown) + 1, pageProps);
    if (!target) {
        delete image;
        transaction->abandon();
        return nullptr;
    }
    if (shown && target != shown) {
        // The new page continues the shown one: same background, same view of it.
        target->setBackgroundColor(shown->backgroundColor());
        target->setBackgroundStyle(shown->backgroundStyle());
        target->setBackgroundImage(shown->backgroundImage());
        target->setMaxVisibleRect(shown->maxVisibleRect());
        target->setVisibleRect(shown->visibleRect());
    }
    m_canvas->setPageIndex(m_canvas->indexOfPage(target));

    const QRectF rect = pageImageRect(imageUrl, target, props);
    image->setPosition(rect.topLeft());
    image->setSize(rect.size(), true);
    image->setUrl(imageUrl);
    image->setIsInfiniteClone(props.value(QStringLiteral("isInfiniteClone")).toBool());
    image->setIsLocked(props.value(QStringLiteral("isLocked")).toBool());

    // The lambdas need guarded copies, as the page and the image may be destroyed while the undo
    // history still holds the steps.
    const QPointer<MvCanvasView> self(m_canvas);
    const QPointer<MvPageModel> page(target);
    const QPointer<MvImageModel> item(image);
    // Recorded before the append: undo runs the newest step first, so by the time this one
    // refreshes the canvas the image has already left the page's items.
    transaction->trackUndo(target, [self, page, item, noCoordinator]() {
        if (!self)
            return;
        self->refresh();
        if (!noCoordinator && item)
            self->coordinator()->notifyDeleteItems({item.data()}, page);
    });
    target->items()->append(image);
    transaction->trackDone(scene, [self, page, item, noCoordinator]() {
        if (!self || !page)
            return;
        self->refreshPage(page);
        // The image's page is shown after the edit as after every redo (a page inserted for it
        // shows the page before it again in its own step).
        self->showPage(self->indexOfPage(page));
        if (!noCoordinator && item)
            self->coordinator()->notifyInsertItems({item.data()});
    });
    transaction->commit();
    return image;
}

// ---- duplicate, move, delete ----

bool MvCanvasPageOps::duplicatePage(int from, int to, const QVariantMap &props)
{
    MvSceneModel *scene = m_canvas->sceneModel();
    const int count = m_canvas->pageCount();
    if (!scene || from < 0 || from >= count) {
        qWarning() << "[FAIL] invalid index to duplicate page from:" << from << "count:" << count;
        return false;
    }
    // `to` is an insert position, not the index of an existing page, so `count` itself is valid.
    // With three pages, 0 to 3 are accepted, -1 turns into 3, and 4 is rejected below.
    if (to < 0)
        to = count;
    if (to > count) {
        qWarning() << "[FAIL] invalid index to duplicate page to:" << to << "count:" << count;
        return false;
    }
    XTransaction *transaction = scene->createTransaction(QStringLiteral("Duplicate page"));
    if (!transaction)
        return false;

    const QPointer<MvCanvasView> self(m_canvas);
    const QPointer<MvPageModel> previous(m_canvas->pageModel());
    const QPointer<MvPageModel> source(scene->page(from));
    // The copy doesn't exist yet when the undo step is recorded. Both steps share this slot, which
    // is filled after copyPage succeeds.
    auto copied = std::make_shared<QPointer<MvPageModel>>();
    transaction->trackUndo(scene, [self, previous, copied]() {
        if (!self)
            return;
        refreshAndShow(self, previous);
        if (*copied)
            self->coordinator()->notifyDeletePage(*copied);
    });
    MvPageModel *copy = scene->copyPage(from, to, props);
    if (!copy) {
        transaction->abandon();
        return false;
    }
    *copied = copy;
    // Unlike a plain insert, the coordinator is also given the page the copy was made from. If
    // that page is gone by a later redo, the guard hands over null.
    transaction->trackDone(scene, [self, previous, copied, source]() {
        if (!self)
            return;
        refreshAndShow(self, previous);
        if (*copied)
            self->coordinator()->notifyInsertPage(*copied, source);
    });
    transaction->commit();
    return true;
}

bool MvCanvasPageOps::movePage(int from, int to)
{
    // Nothing to move counts as success and leaves no undo entry. This test comes before the range
    // checks, so equal indexes are not validated.
    if (from == to)
        return true;
    MvSceneModel *scene = m_canvas->sceneModel();
    const int count = m_canvas->pageCount();
    if (!scene || from < 0 || from >= count) {
        qWarning() << "[FAIL] invalid index to move page from:" << from << "count:" << count;
        return false;
    }
    if (to < 0 || to > count) {
        qWarning() << "[FAIL] invalid index to move page to:" << to << "count:" << count;
        return false;
    }
    // One past the last index means "to the end", which for a list move is the last index.
    to = std::min(to, count - 1);
    // Checked again because the clamp can make the two equal: with four pages, moving 3 to 4
    // becomes 3 to 3, whereas moving 1 to 4 becomes 1 to 3 and goes on.
    if (from == to)
        return true;
    XTransaction *transaction = scene->createTransaction(QStringLiteral("Move page"));
    if (!transaction)
        return false;
    // Taken before the move, so that the page the user was looking at is shown again, wherever the
    // move has put it.
    const QPointer<MvPageModel> current(m_canvas->pageModel());
    MvPageModel *moved = scene->movePage(from, to);
    if (!moved) {
        transaction->abandon();
        return false;
    }
    const QPointer<MvCanvasView> self(m_canvas);
    const QPointer<MvPageModel> guardedMoved(moved);
    // One step fits both directions, because it holds pages and no indexes: after an undo it finds
    // them at their old places, after a redo at their new ones.
    transaction->refreshRedoUndo(scene, [self, current, guardedMoved]() {
        if (!self)
            return;
        refreshAndShow(self, current);
        if (guardedMoved)
            self->coordinator()->notifyUpdatePage(guardedMoved, true);
    });
    transaction->commit();
    return true;
}

bool MvCanvasPageOps::deletePage(int at)
{
    MvSceneModel *scene = m_canvas->sceneModel();
    const int count = m_canvas->pageCount();
    if (!scene || at < 0 || at >= count) {
        qWarning() << "[FAIL] invalid index to delete page:" << at << "count:" << count;
        return false;
    }
    XTransaction *transaction = scene->createTransaction(QStringLiteral("Delete page"));
    if (!transaction)
        return false;

    const QPointer<MvCanvasView> self(m_canvas);
    // The page shown before the deletion, which may be the deleted page itself; undo brings the
    // view back to it.
    const QPointer<MvPageModel> before(m_canvas->pageModel());
    const QPointer<MvPageModel> deleted(scene->page(at));
    // Set once it is known whether the scene was emptied; read by the undo step.
    auto emptied = std::make_shared<bool>(false);
    // `emptied` is shared rather than copied, since its value is settled only after this step is
    // recorded. It must match what the done step reported: a reset is answered with a reset, a
    // page deletion with a page insertion.
    transaction->trackUndo(scene, [self, before, deleted, emptied]() {
        if (!self)
            return;
        refreshAndShow(self, before);
        if (!deleted)
            return;
        // A scene that was reset for the room is reset back to what it holds again.
        if (*emptied)
            self->coordinator()->notifyResetScene(self->pageModelAt(0));
        else
            self->coordinator()->notifyInsertPage(deleted, nullptr);
    });

    // Copied before the deletion, so the replacement page's name doesn't depend on the deleted
    // page still being there.
    const QString deletedName = deleted ? deleted->objectName() : QString();
    scene->deletePage(at);
    if (scene->pageCount() == 0) {
        *emptied = true;
        // A scene always keeps a page: a fresh one takes the deleted one's place and name.
        if (MvPageModel *fresh = scene->insertPage(-1, QVariantMap())) {
            fresh->setObjectName(deletedName);
            fresh->setBackgroundColor(m_canvas->defaultBackgroundColor());
            fresh->setMaxScale(m_canvas->maxScale());
            fresh->setMinScale(m_canvas->minScale());
        }
    }

    // Deleting a page other than the shown one keeps the shown one in view.
    QPointer<MvPageModel> target(m_canvas->pageModel());
    // When the shown page goes, the page that moved into its index follows it, or the new last
    // page if there is none. Of five pages, deleting 1 shows the new 1, while deleting 4 gives
    // min(4, 3) and shows 3. The outer max keeps the index from going below 0.
    if (at == m_canvas->pageIndex()) {
        const int last = scene->pageCount() - 1;
        target = scene->page(std::max(0, std::min(at, last)));
    }
    // Recorded after `emptied` and `target` are settled. If the scene was emptied, the coordinator
    // gets a single reset with the fresh page instead of a deletion followed by an insertion.
    transaction->trackDone(scene, [self, target, deleted, emptied]() {
        if (!self)
            return;
        refreshAndShow(self, target);
        if (*emptied)
            self->coordinator()->notifyResetScene(self->pageModelAt(0));
        else if (deleted)
            self->coordinator()->notifyDeletePage(deleted);
    });
    transaction->commit();
    return true;
}

// ---- update ----

bool MvCanvasPageOps::updatePage(MvPageModel *page, const QVariantMap &props)
{
    if (!page)
        return false;
    XTransaction *transaction = page->createTransaction(QStringLiteral("Update page"));
    if (!transaction)
        return false;
    // One successful write is enough to keep the transaction. Skipped keys don't undo the others,
    // so a map with one good and one unknown key still returns true.
    bool written = false;
    // QVariantMap iterates in key order.
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (!updatablePageKeys().contains(it.key())) {
            qInfo("[SKIP] page key not updatable: %s", qPrintable(it.key()));
            continue;
        }
        // The write fails when the page has no such writable property or the value can't be
        // converted to its type.
        if (!QQmlProperty::write(page, it.key(), it.value())) {
            qInfo("[SKIP] page key not writable: %s", qPrintable(it.key()));
            continue;
        }
        written = true;
    }
    // Abandoning keeps an update without effect from leaving an empty entry in the undo history.
    if (!written) {
        transaction->abandon();
        return false;
    }
    const QPointer<MvCanvasView> self(m_canvas);
    const QPointer<MvPageModel> guardedPage(page);
    // This step only refreshes the page's view; unlike the step in commitBackground, it sends the
    // coordinator nothing.
    transaction->refreshRedoUndo(page, [self, guardedPage]() {
        if (self && guardedPage)
            self->refreshPage(guardedPage);
    });
    transaction->commit();
    return true;
}

// Expects an open transaction in which the page has already been changed, and closes it. The
// result is always true, so callers can return it directly.
bool MvCanvasPageOps::commitBackground(MvPageModel *page, XTransaction *transaction) const
{
    // The page edited now, not whichever page is shown when undo or redo runs.
    const QPointer<MvCanvasView> self(m_canvas);
    const QPointer<MvPageModel> guardedPage(page);
    transaction->refreshRedoUndo(page, [self, guardedPage]() {
        if (self && guardedPage)
            self->coordinator()->notifyUpdatePage(guardedPage, false);
    });
    transaction->commit();
    return true;
}

bool MvCanvasPageOps::updateBackgroundColor(const QColor &color)
{
    MvPageModel *page = m_canvas->pageModel();
    if (!page)
        return false;
    // A background image counts as a difference too: picking the colour the page already has still
    // removes the image, and only the same colour without an image is a no-op that returns false.
    const bool sameColor = page->backgroundColor() == color;
    if (sameColor && page->backgroundImage().isEmpty())
        return false;
    XTransaction *transaction = page->createTransaction(QStringLiteral("Change background color"));
    if (!transaction)
        return false;
    if (!sameColor)
        page->setBackgroundColor(color);
    // An empty URL removes the image. It happens in the same transaction as the colour change, so
    // one undo restores both.
    page->setBackgroundImage(QUrl());
    return commitBackground(page, transaction);
}

bool MvCanvasPageOps::updateBackgroundStyle(int style)
{
    MvPageModel *page = m_canvas->pageModel();
    if (!page)
        return false;
    // A style the page does not know would be stored as a value no view can draw.
    if (!QMetaEnum::fromType<MvPageModel::BackgroundStyle>().valueToKey(style)) {
        qWarning() << "[FAIL] unknown background style:" << style;
        return false;
    }
    XTransaction *transaction = page->createTransaction(QStringLiteral("Change background style"));
    if (!transaction)
        return false;
    // The cast is sound because valueToKey has already found an enumerator with this value.
    page->setBackgroundStyle(MvPageModel::BackgroundStyle(style));
    return commitBackground(page, transaction);
}

bool MvCanvasPageOps::updateBackgroundImage(const QUrl &url)
{
    MvPageModel *page = m_canvas->pageModel();
    if (!page)
        return false;
    // There is no comparison with the current image, so setting the same URL again still commits a
    // transaction and returns true.
    XTransaction *transaction = page->createTransaction(QStringLiteral("Change background image"));
    if (!transaction)
        return false;
    page->setBackgroundImage(url);
    return commitBackground(page, transaction);
}
