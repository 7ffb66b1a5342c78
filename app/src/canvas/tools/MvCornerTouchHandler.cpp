/*
 * Brackets a gesture on the current selection with two snapshots of its geometry; the moves in
 * between are not handled here. touchBegin() marks the selection as updating and has save() copy
 * the position, size and rotation of its models. finish() takes the second snapshot, compares both
 * with sameStates(), and then leaves things as they are, calls restore(), or gives both to
 * record(), which builds the done and undo steps. Snapshots hold a guarded pointer beside the raw
 * map key, so a model deleted meanwhile is skipped and not dereferenced.
 */
#include "MvCornerTouchHandler.h"

#include <QtDebug>

#include <utility>

#include <algorithm>
#include <cmath>

#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSceneCoordinator.h"
#include "MvSelectionView.h"
#include "MvToolAnalytics.h"
#include "MvToolEdits.h"
#include "XTransaction.h"

namespace {
const QString CornerActiveState = QStringLiteral("active");
}

MvCornerTouchHandler::MvCornerTouchHandler(MvCanvasView *canvas, const QString &title, int corner)
    : MvCanvasTouchHandler(canvas)
    , m_title(title)
    , m_corner(corner)
{
}

MvCornerTouchHandler::~MvCornerTouchHandler() = default;

// Zero matches only zero, because the smaller magnitude is then 0 and any difference exceeds it.
// For values near 100 the allowed difference is about 1e-10: 5e-11 scales to 50 and passes, 2e-10
// scales to 200 and fails.
bool MvCornerTouchHandler::fuzzyEqual(double a, double b)
{
    if (a == b)
        return true;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

MvCornerTouchHandler::StateMap MvCornerTouchHandler::statesOf(const QList<MvItemModel *> &models)
{
    // Null entries are left out, and a model listed twice ends up as one entry because the map is
    // keyed by its pointer.
    StateMap states;
    for (MvItemModel *model : models) {
        if (model)
            states.insert(model, {model->position(), model->size(), model->rotation()});
    }
    return states;
}

bool MvCornerTouchHandler::sameStates(const StateMap &a, const StateMap &b)
{
    if (a.size() != b.size())
        return false;
    // QMap iterates in key order, so two maps of equal size can be walked in step; the first
    // differing key means the item sets differ.
    for (auto it = a.constBegin(), other = b.constBegin(); it != a.constEnd(); ++it, ++other) {
        if (it.key() != other.key())
            return false;
        const ModelState &x = it.value();
        const ModelState &y = other.value();
        if (!fuzzyEqual(x.position.x(), y.position.x()) || !fuzzyEqual(x.position.y(), y.position.y())
            || !fuzzyEqual(x.size.width(), y.size.width())
            || !fuzzyEqual(x.size.height(), y.size.height()) || !fuzzyEqual(x.rotation, y.rotation))
            return false;
    }
    return true;
}

bool MvCornerTouchHandler::touchBegin(int id, const QPointF &pos, double width,
                                      const MvTouchContext &context)
{
    Q_UNUSED(pos)
    Q_UNUSED(width)
    Q_UNUSED(context)
    if (!canvas() || m_isActive || canvas()->coordinator()->isReadOnly())
        return false;
    MvSelectionView *view = canvas()->selection();
    if (!view)
        return false;
    m_isActive = true;
    m_isEffective = false;
    m_touchId = id;
    m_selection = view;
    view->setIsUpdating(true);
    if (view->isLocked() || view->isReadOnly()) {
        save();
        return false;
    }
    // Corner 0 stands for a gesture without a corner, so there is no proxy whose state must be
    // set.
    m_proxy = m_corner ? view->cornerProxy(MvSelectionView::Corner(m_corner)) : nullptr;
    if (m_proxy)
        m_proxy->setState(CornerActiveState);
    save();
    m_isEffective = true;
    return true;
}

bool MvCornerTouchHandler::finish(bool commit)
{
    if (!m_isActive)
        return false;
    // Cleared before the view is told, so a finish() call made from within setIsUpdating() would
    // answer false instead of running the steps below twice.
    m_isActive = false;
    m_isEffective = false;
    MvSelectionView *view = m_selection;
    if (view)
        view->setIsUpdating(false);
    if (m_proxy)
        m_proxy->setState(QString());
    m_proxy.clear();

    // Taking the map out leaves the member empty for the next gesture, while this one works on its
    // own copy.
    const QMap<MvItemModel *, Saved> oldStates = std::exchange(m_savedStates, {});
    if (view && view->isInfiniteClone()) {
        // The copies of the drag are committed by the canvas, in a transaction of its own.
        MvToolEdits::endInfiniteCloneItems(canvas());
        return true;
    }
    QMap<MvItemModel *, Saved> newStates;
    if (view) {
        // Read from the selection as it is now: a model that joined or left it during the gesture
        // makes the maps differ, which counts as a change.
        const StateMap current = statesOf(view->models());
        for (auto it = current.constBegin(); it != current.constEnd(); ++it)
            newStates.insert(it.key(), {it.key(), it.value()});
    }
    // Deleted models are dropped from the old side, so an item that is gone from the selection too
    // is not taken for a change of geometry.
    StateMap oldPlain, newPlain;
    for (auto it = oldStates.constBegin(); it != oldStates.constEnd(); ++it) {
        if (it.value().model)
            oldPlain.insert(it.key(), it.value().state);
    }
    for (auto it = newStates.constBegin(); it != newStates.constEnd(); ++it)
        newPlain.insert(it.key(), it.value().state);
    if (sameStates(oldPlain, newPlain))
        return true;
    if (!commit) {
        // A cancelled gesture leaves the items where they were: the drag was never announced.
        restore(oldStates);
        return true;
    }
    record(oldStates, newStates);
    return true;
}

void MvCornerTouchHandler::save()
{
    m_savedStates.clear();
    if (!m_selection)
        return;
    const StateMap states = statesOf(m_selection->models());
    for (auto it = states.constBegin(); it != states.constEnd(); ++it)
        m_savedStates.insert(it.key(), {it.key(), it.value()});
}

void MvCornerTouchHandler::restore(const QMap<MvItemModel *, Saved> &states)
{
    for (const Saved &saved : states) {
        if (!saved.model)
            continue;
        saved.model->setPosition(saved.state.position);
        saved.model->setSize(saved.state.size, true);
        saved.model->setRotation(saved.state.rotation);
    }
}

QList<MvItemModel *> MvCornerTouchHandler::livingModels(const QMap<MvItemModel *, Saved> &states)
{
    QList<MvItemModel *> models;
    for (const Saved &saved : states) {
        if (saved.model)
            models << saved.model.data();
    }
    return models;
}

void MvCornerTouchHandler::record(const QMap<MvItemModel *, Saved> &oldStates,
                                  const QMap<MvItemModel *, Saved> &newStates)
{
    MvPageModel *page = canvas()->pageModel();
    XTransaction *transaction = page ? page->createTransaction(m_title) : nullptr;
    if (!transaction) {
        qWarning() << "[FAIL]" << m_title << "could not be recorded; the items go back";
        restore(oldStates);
        return;
    }
    // The items already have their new geometry, so only the coordinator needs telling at this
    // point.
    canvas()->coordinator()->notifyUpdateItems(livingModels(newStates));
    // The steps may outlive this handler, so they capture a guarded canvas pointer and copies of
    // the maps instead of `this`; that works because restore() and livingModels() are static.
    const QPointer<MvCanvasView> target(canvas());
    auto apply = [target](const QMap<MvItemModel *, Saved> &states) {
        restore(states);
        if (target)
            target->coordinator()->notifyUpdateItems(livingModels(states));
    };
    transaction->trackDone(page, [apply, newStates] { apply(newStates); });
    transaction->trackUndo(page, [apply, oldStates] { apply(oldStates); });
    transaction->commit();
    reportChange(livingModels(newStates));
}

void MvCornerTouchHandler::reportChange(const QList<MvItemModel *> &models) const
{
    MvSelectionView *view = m_selection;
    if (!view || m_corner == 0)
        return;
    // A rotation reports the angle, any other corner the area, with six significant digits: 300 x
    // 200 gives "60000", while 1234.5 x 1000 gives "1.2345e+06".
    if (m_corner == MvSelectionView::CornerRotate) {
        MvToolAnalytics::select(models, MvToolAnalytics::SelectRotate,
                                QString::number(view->rotation(), 'g', 6));
    } else {
        MvToolAnalytics::select(models, MvToolAnalytics::SelectResize,
                                QString::number(view->width() * view->height(), 'g', 6));
    }
}
