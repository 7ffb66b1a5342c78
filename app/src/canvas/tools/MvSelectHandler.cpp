/*
 * Each contact is bound in touchBegin() to a sub-gesture picked by the corner under it, and later
 * moves and ends of that id go to the same object until finish() empties the map. Sub-gestures are
 * cached per corner value, so two contacts on one corner share an object. Clicks and long presses
 * bypass them and go through pick(), which filters the item and hands a list to the canvas. The
 * cursor override is tracked by one flag, and finish() and the destructor both give it back.
 */
#include "MvSelectHandler.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>

#include <utility>  // for exchange

#include "MvCanvasView.h"
#include "MvContentGesture.h"
#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvResizeByCorner.h"
#include "MvRotateByCorner.h"
#include "MvSceneCoordinator.h"
#include "MvSelectByPolygon.h"
#include "MvSelectionView.h"
#include "MvToolAnalytics.h"

namespace {

bool hasControl(int modifiers)
{
    return modifiers & Qt::ControlModifier;
}

} // namespace

MvSelectHandler::MvSelectHandler(MvCanvasView *canvas)
    : MvCanvasTouchHandler(canvas)
{
    // The frame shows only when something is selected, so a selection made before this mode was
    // entered appears at once.
    if (MvSelectionView *selection = canvas ? canvas->selection() : nullptr) {
        selection->setVisible(selection->count() > 0);
        selection->setEnabled(true);
    }
}

MvSelectHandler::~MvSelectHandler()
{
    // Qt keeps override cursors for the whole application, so one left set here would outlive the
    // handler.
    restoreCursor();
    // Leaving the mode deselects; with nothing selected there is nothing to give back to the
    // room (and a canvas being destroyed asks nothing of it).
    if (MvCanvasView *view = canvas()) {
        if (MvSelectionView *selection = view->selection()) {
            selection->setEnabled(false);
            if (selection->count() > 0)
                view->tryDeselectAll();
        }
    }
    m_gestures.clear();
    m_gesturesByCorner.clear();
}

// The cache keeps a sub-gesture after its contact ends, so the same object serves the next press
// on that corner and must be ready to begin again. Corner values without a case of their own
// become resize gestures.
std::shared_ptr<MvTouchHandler> MvSelectHandler::gestureFor(int corner)
{
    auto found = m_gesturesByCorner.constFind(corner);
    if (found != m_gesturesByCorner.constEnd())
        return found.value();
    std::shared_ptr<MvTouchHandler> gesture;
    switch (corner) {
    case MvSelectionView::CornerNone:
        gesture = std::make_shared<MvSelectByPolygon>(canvas());
        break;
    case MvSelectionView::CornerRotate:
        gesture = std::make_shared<MvRotateByCorner>(canvas(), QStringLiteral("Rotate item"), corner);
        break;
    case MvSelectionView::CornerContent:
        gesture = std::make_shared<MvContentGesture>(canvas(), QStringLiteral("Arrange item"));
        break;
    default:
        gesture = std::make_shared<MvResizeByCorner>(canvas(), QStringLiteral("Resize item"), corner);
        break;
    }
    m_gesturesByCorner.insert(corner, gesture);
    return gesture;
}

int MvSelectHandler::cornerAt(const QPointF &pos) const
{
    const MvSelectionView *selection = canvas() ? canvas()->selection() : nullptr;
    if (!selection)
        return MvSelectionView::CornerNone;
    // The corner test works in the selection's own coordinates, so the canvas point is mapped
    // first.
    return selection->findCorner(selection->mapFromItem(canvas(), pos));
}

bool MvSelectHandler::hover(const QPointF &pos, int modifiers)
{
    const MvSelectionView *selection = canvas() ? canvas()->selection() : nullptr;
    if (!selection || !selection->isVisible())
        return false;
    // This is the same choice as in touchBegin(), so the cursor announces what a press would do.
    // With Control held it is CornerNone, which takes the override away.
    setCursorFor(hasControl(modifiers) ? int(MvSelectionView::CornerNone) : cornerAt(pos));
    return true;
}

void MvSelectHandler::prepareSelection()
{
    // Runs once per gesture: the first contact does the work, further contacts skip it, and
    // finish() arms it again. The caller must have checked the canvas and its selection, which are
    // used unchecked below.
    if (m_isPrepared)
        return;
    m_isPrepared = true;
    MvSelectionView *selection = canvas()->selection();
    selection->setVisible(selection->count() > 0);
    selection->setEnabled(true);
}

bool MvSelectHandler::touchBegin(int id, const QPointF &pos, double width,
                                 const MvTouchContext &context)
{
    // Refusing before the id is stored means that later moves of this contact find no gesture and
    // return false.
    if (!canvas() || !canvas()->selection() || canvas()->coordinator()->isAcquiring())
        return false;
    prepareSelection();
    const int corner = hasControl(context.modifiers) ? int(MvSelectionView::CornerNone) : cornerAt(pos);
    std::shared_ptr<MvTouchHandler> gesture = gestureFor(corner);
    // Stored before the gesture begins and kept whatever it answers, so finish() reaches it even
    // when touchBegin() returns false.
    m_gestures.insert(id, gesture);
    const bool result = gesture->touchBegin(id, pos, width, context);
    setCursorFor(corner);
    return result;
}

bool MvSelectHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    // An unknown id yields a null pointer, hence the test before the call.
    const auto gesture = m_gestures.value(id);
    return gesture && gesture->touchUpdate(id, pos, width, modifiers);
}

bool MvSelectHandler::touchEnd(int id, const QPointF &pos, double width, int modifiers)
{
    // The entry stays in the map after the contact ends, because finish() still has to commit or
    // cancel the gesture.
    const auto gesture = m_gestures.value(id);
    return gesture && gesture->touchEnd(id, pos, width, modifiers);
}

bool MvSelectHandler::finish(bool commit)
{
    // Several contacts may share one sub-gesture: it is finished once.
    QList<MvTouchHandler *> finished;
    // The member is emptied before any gesture runs, so a nested call to finish() would find
    // nothing to finish again.
    const auto gestures = std::exchange(m_gestures, {});
    for (const auto &gesture : gestures) {
        // With contacts 1 and 2 both begun on CornerNone, the map holds the same pointer twice and
        // the second round is skipped.
        if (finished.contains(gesture.get()))
            continue;
        finished << gesture.get();
        gesture->finish(commit);
    }
    restoreCursor();
    m_isPrepared = false;
    // A tap or a lasso may have changed the selection: the frame shows what is selected now.
    if (MvSelectionView *selection = canvas() ? canvas()->selection() : nullptr)
        selection->setVisible(selection->count() > 0);
    return true;
}

bool MvSelectHandler::click(const QPointF &pos, int tapCount, int modifiers)
{
    if (tapCount == 1)
        return pick(pos, false, hasControl(modifiers));
    if (tapCount != 2 || !canvas())
        return false;
    MvSelectionView *selection = canvas()->selection();
    if (!selection)
        return false;
    MvItemModel *model = itemAt(pos);
    // A double tap on an unselected item, or while two items are selected, opens nothing.
    if (!model || selection->count() != 1 || !selection->containsModel(model))
        return false;
    emit canvas()->aboutToOpenItem(model);
    return true;
}

bool MvSelectHandler::longPress(const QPointF &pos)
{
    if (!canvas())
        return false;
    if (const MvSelectionView *selection = canvas()->selection(); selection && selection->isInfiniteClone())
        return false;
    MvToolAnalytics::hotkey(QStringLiteral("longclick"));
    if (!pick(pos, true, false))
        return false;
    // The press had already begun a sub-gesture. Ending it without commit keeps it from acting on
    // the new selection, and the emptied map makes the contact's further moves return false.
    finish(false);
    return true;
}

MvItemModel *MvSelectHandler::itemAt(const QPointF &pos) const
{
    MvPageModel *page = canvas() ? canvas()->pageModel() : nullptr;
    return page && pageContentLayer() ? page->findByPoint(mapToPage(pos)) : nullptr;
}

bool MvSelectHandler::pick(const QPointF &pos, bool longPress, bool toggle)
{
    if (toggle)
        MvToolAnalytics::hotkey(QStringLiteral("ctrl+select"));
    if (!canvas())
        return false;
    const MvSceneCoordinator *coordinator = canvas()->coordinator();
    if (coordinator->isAcquiring() || coordinator->isReadOnly())
        return false;
    MvItemModel *model = itemAt(pos);
    const MvSelectionView *selection = canvas()->selection();
    // An item already selected is refused, so a Control tap adds but does not remove. Locked items
    // pass only on a long press.
    if (!model || !model->isContentValid() || (selection && selection->containsModel(model))
        || (model->isLocked() && !longPress))
        return false;
    QList<MvItemModel *> chosen;
    // With A and B selected, a Control tap on C passes A, B, C; a plain tap passes C alone.
    if (toggle && selection)
        chosen = selection->models();
    chosen << model;
    canvas()->trySelectItems(chosen);
    return true;
}

void MvSelectHandler::setCursorFor(int corner)
{
    const MvSelectionView *selection = canvas() ? canvas()->selection() : nullptr;
    const QQuickItem *proxy =
        selection && corner != MvSelectionView::CornerNone
            ? selection->cornerProxy(MvSelectionView::Corner(corner))
            : nullptr;
    // A missing proxy and a proxy without a cursorShape property both give an invalid variant,
    // which ends in the normal cursor.
    const QVariant shape = proxy ? proxy->property("cursorShape") : QVariant();
    if (!shape.isValid()) {
        restoreCursor();
        return;
    }
    const QCursor cursor(Qt::CursorShape(shape.toInt()));
    // setOverrideCursor() pushes onto a stack while changeOverrideCursor() replaces the top.
    // Pushing on each hover would need as many restores, so this handler keeps at most one entry
    // there.
    if (m_cursorOverridden) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        m_cursorOverridden = true;
    }
}

void MvSelectHandler::restoreCursor()
{
    // Without the flag a second call would pop an override cursor that someone else had pushed.
    if (!m_cursorOverridden)
        return;
    m_cursorOverridden = false;
    QGuiApplication::restoreOverrideCursor();
}
