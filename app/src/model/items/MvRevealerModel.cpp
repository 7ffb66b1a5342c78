/*
 * Keeps the toolbar flag undoable, tests a rectangle against the item's box and fits the box to a
 * rectangle.
 */
#include "MvRevealerModel.h"

#include "MvUndoable.h"

namespace {

// a <= b, or equal by fuzzy comparison.
bool atMost(double a, double b)
{
    // The tolerance is relative, about one part in 10^12: 1000.0000000001 still counts as at most
    // 1000, while 1000.001 does not.
    return a <= b || qFuzzyCompare(a, b);
}

} // namespace

MvRevealerModel::MvRevealerModel(QObject *parent) : MvSolidShapeModel(parent) {}

void MvRevealerModel::setSideToolBarActivated(bool on)
{
    MvUndoable::assign(this, QStringLiteral("sideToolBarActivated"),
                       &MvRevealerModel::m_sideToolBarActivated, on,
                       &MvRevealerModel::sideToolBarActivatedChanged, MvUndoable::Bump);
}

bool MvRevealerModel::contains(const QRectF &rect) const
{
    const QRectF box = boundingRect();
    return atMost(box.left(), rect.left()) && atMost(box.top(), rect.top())
        && atMost(rect.right(), box.right()) && atMost(rect.bottom(), box.bottom());
}

void MvRevealerModel::tryFitToRect(const QRectF &rect)
{
    setSize(rect.size(), true);
    setPosition(rect.topLeft());
}

bool MvRevealerModel::applyToModel(MvItemModel *model)
{
    // The cast is tested after the copy, so another solid shape receives the fill and still yields
    // false.
    return MvSolidShapeModel::applyToModel(model) && qobject_cast<MvRevealerModel *>(model);
}
