/*
 * Turns the pieces that a wipe left in the stroke views into edits of the page's models, recorded
 * as one transaction. commit() leaves out strokes that are gone, looks up the stacking room above
 * the rest, then edits each model and the page's list, collecting what was inserted, deleted and
 * updated. Those lists feed the done and undo steps, which work through guarded pointers.
 * release() comes after commit(), since it clears the pieces that commit() reads.
 */
#include "MvWipeCommit.h"

#include <QtDebug>

#include <algorithm>

#include "MvCalligraphyModel.h"
#include "MvCalligraphyShape.h"
#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvPathShape.h"
#include "MvPolylineModel.h"
#include "MvSceneCoordinator.h"
#include "XTransaction.h"

namespace {

const QString WipeTitle = QStringLiteral("Wipe polyline");

QList<QPointer<MvItemModel>> guard(const QList<MvItemModel *> &items)
{
    QList<QPointer<MvItemModel>> guarded;
    guarded.reserve(items.size());
    for (MvItemModel *item : items)
        guarded << item;
    return guarded;
}

// The items that still exist, in their order. Called when a step runs, not when it is registered,
// so items destroyed in between drop out.
QList<MvItemModel *> living(const QList<QPointer<MvItemModel>> &items)
{
    QList<MvItemModel *> result;
    result.reserve(items.size());
    for (const QPointer<MvItemModel> &item : items) {
        if (item)
            result << item.data();
    }
    return result;
}

using Guarded = QList<QPointer<MvItemModel>>;

// One step of a wipe on the page: the canvas's coordinator, read when
// the step runs (the canvas may have another one by then), hears what came in, what went and
// what changed. Nothing without the canvas.
void announceStep(const QPointer<MvCanvasView> &canvas, const QPointer<MvPageModel> &page,
                  const Guarded &added, const Guarded &removed, const Guarded &updated)
{
    if (!canvas)
        return;
    MvSceneCoordinator *coordinator = canvas->coordinator();
    coordinator->notifyInsertItems(living(added));
    coordinator->notifyDeleteItems(living(removed), page);
    coordinator->notifyUpdateItems(living(updated));
}

} // namespace

MvWipeCommit::MvWipeCommit(MvCanvasView *canvas, MvPageModel *page, QList<Stroke> wiped,
                           QList<QPointer<QQuickItem>> touched,
                           QList<QPointer<QQuickItem>> calligraphies)
    : m_canvas(canvas)
    , m_page(page)
    , m_wiped(std::move(wiped))
    , m_touched(std::move(touched))
    , m_calligraphies(std::move(calligraphies))
{
}

QList<MvItemModel *> MvWipeCommit::models() const
{
    QList<MvItemModel *> result;
    for (const Stroke &stroke : m_wiped) {
        if (stroke.model)
            result << stroke.model.data();
    }
    return result;
}

// The steps are registered after the edits, because they need the filled lists, and before the
// transaction is committed.
bool MvWipeCommit::commit()
{
    MvPageModel *page = m_page;
    QList<Stroke> strokes;
    for (const Stroke &stroke : std::as_const(m_wiped)) {
        if (stroke.view && stroke.model && page && page->items()->contains(stroke.model))
            strokes << stroke;
    }
    // Left before a transaction is opened, so a wipe with nothing to edit records nothing.
    if (strokes.isEmpty())
        return false;
    XTransaction *transaction = page->createTransaction(WipeTitle);
    if (!transaction) {
        // Unrecorded edits would be lost to undo and to the room: the wipe is given up.
        qWarning() << "[FAIL] the wipe could not open a transaction; the strokes stay as they were";
        return false;
    }
    // The item just above each wiped stroke: the copies of a stroke stay below that item, so they never come between a later stroke and its own.
    const QList<double> above = nextZAbove(page, strokes);
    Result result;
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        if (strokes.at(i).isCalligraphy)
            applyCalligraphy(strokes.at(i), above.at(i), result);
        else
            applyPolyline(strokes.at(i), above.at(i), result);
    }
    registerSteps(transaction, result);
    transaction->commit();
    return true;
}

// Goes over every touched view, not just the wiped strokes. The casts give null for a view that is
// gone, which is then skipped.
void MvWipeCommit::release(bool refresh)
{
    for (const QPointer<QQuickItem> &view : std::as_const(m_touched)) {
        if (auto *path = qobject_cast<MvPathShape *>(view.data()))
            path->clearErasePieces();
        else if (auto *brush = qobject_cast<MvCalligraphyShape *>(view.data()))
            brush->clearErasePieces();
    }
    for (const QPointer<QQuickItem> &view : std::as_const(m_calligraphies)) {
        if (auto *brush = qobject_cast<MvCalligraphyShape *>(view.data()))
            brush->setAutoSimplifyPath(true);
    }
    if (refresh && m_canvas && m_page)
        m_canvas->refreshPage(m_page);
}

// One answer per stroke at the same index, taken before any edit because copies and removals
// change the page's list.
QList<double> MvWipeCommit::nextZAbove(MvPageModel *page, const QList<Stroke> &strokes)
{
    // The page's cached stacking order answers each stroke by a search, without visiting the
    // page's items.
    QList<double> above;
    above.reserve(strokes.size());
    for (const Stroke &stroke : strokes)
        above.append(page->items()->zAbove(stroke.model->z()));
    return above;
}

// The gap is split into copies + 1 equal steps, so the last copy ends one step below the item
// above. With z = 2, above = 5 and two copies the step is 1 and the copies get 3 and 4.
double MvWipeCommit::zStep(double z, double above, int copies)
{
    // NaN marks the topmost stroke, which has nothing to stay below; passed on, it would make
    // every copy's z NaN.
    if (qIsNaN(above))
        return 1.0;
    return (above - z) / (copies + 1);
}

// A null piece list leaves the stroke alone, an empty one means that nothing of it remains and
// deletes it, and a filled one splits it.
void MvWipeCommit::applyPolyline(const Stroke &stroke, double above, Result &result)
{
    auto *shape = qobject_cast<MvPathShape *>(stroke.view.data());
    auto *model = qobject_cast<MvPolylineModel *>(stroke.model.data());
    if (!shape || !model || !shape->erasePieces())
        return;
    const QList<QPolygonF> pieces = *shape->erasePieces();
    MvPageModel *page = m_page;
    if (pieces.isEmpty()) {
        result.deleted << model;
        page->items()->removeOne(model);
        return;
    }
    // Emptied before cloning, so the copies do not start out with the whole stroke's points.
    model->setPolygon(QPolygonF());
    const double z = model->z();
    const double g = zStep(z, above, int(pieces.size()) - 1);
    // Piece 0 is kept for the model itself. The z follows the piece number, so a copy that fails
    // leaves its place empty and the others keep theirs.
    for (int l = 1; l < pieces.size(); ++l) {
        auto *copy = qobject_cast<MvPolylineModel *>(model->clone(page));
        if (!copy) {
            qWarning() << "[FAIL] a piece of a wiped stroke could not be copied; it is left out";
            continue;
        }
        copy->refitToPoints(pieces.at(l));
        copy->setZ(z + l * g);
        page->items()->append(copy);
        result.inserted << copy;
    }
    model->refitToPoints(pieces.first());
    result.updated << model;
}

// The same split as applyPolyline(), with a radius list beside the points of each piece.
void MvWipeCommit::applyCalligraphy(const Stroke &stroke, double above, Result &result)
{
    auto *shape = qobject_cast<MvCalligraphyShape *>(stroke.view.data());
    auto *model = qobject_cast<MvCalligraphyModel *>(stroke.model.data());
    if (!shape || !model || !shape->erasePieces())
        return;
    const QList<MvCalligraphyShape::ErasePiece> pieces = *shape->erasePieces();
    MvPageModel *page = m_page;
    if (pieces.isEmpty()) {
        result.deleted << model;
        page->items()->removeOne(model);
        return;
    }
    // Points and radiuses are emptied together before cloning; refitToPoints() later sets both
    // from one piece.
    model->setPolygon(QPolygonF());
    model->setRadiuses({});
    const double z = model->z();
    const double g = zStep(z, above, int(pieces.size()) - 1);
    for (int l = 1; l < pieces.size(); ++l) {
        auto *copy = qobject_cast<MvCalligraphyModel *>(model->clone(page));
        if (!copy) {
            qWarning() << "[FAIL] a piece of a wiped stroke could not be copied; it is left out";
            continue;
        }
        copy->refitToPoints(pieces.at(l).points, pieces.at(l).radiuses);
        copy->setZ(z + l * g);
        page->items()->append(copy);
        result.inserted << copy;
    }
    model->refitToPoints(pieces.first().points, pieces.first().radiuses);
    result.updated << model;
}

// The steps hold their own guarded copies and nothing of this object, so they do not depend on how
// long it lives.
void MvWipeCommit::registerSteps(XTransaction *transaction, const Result &result)
{
    const QPointer<MvCanvasView> canvas = m_canvas;
    const QPointer<MvPageModel> page = m_page;
    const auto inserted = guard(result.inserted);
    const auto deleted = guard(result.deleted);
    const auto updated = guard(result.updated);
    transaction->trackDone(page, [canvas, page, inserted, deleted, updated] {
        announceStep(canvas, page, inserted, deleted, updated);
    });
    // Undo swaps the first two lists: the copies are announced as removed and the deleted strokes
    // as inserted.
    transaction->trackUndo(page, [canvas, page, inserted, deleted, updated] {
        announceStep(canvas, page, deleted, inserted, updated);
    });
    // After the list edits on undo too: a refresh before them left the cut pieces shown and
    // the restored stroke without a view.
    transaction->refreshDoneUndo(page, [canvas, page] {
        if (canvas && page)
            canvas->refreshPage(page);
    });
}
