/*
 * Makes the two end tips of an open stroke undoable under separate keys, and copies them through
 * the target's setters, so the target records its own changes.
 */
#include "MvStrokeShapeModel.h"

#include "MvUndoable.h"

MvStrokeShapeModel::MvStrokeShapeModel(QObject *parent) : MvShapeModel(parent) {}

void MvStrokeShapeModel::setStartTip(LineTip tip)
{
    MvUndoable::assign(this, QStringLiteral("startTip"), &MvStrokeShapeModel::m_startTip, tip,
                       &MvStrokeShapeModel::startTipChanged, MvUndoable::Bump);
}

void MvStrokeShapeModel::setEndTip(LineTip tip)
{
    MvUndoable::assign(this, QStringLiteral("endTip"), &MvStrokeShapeModel::m_endTip, tip,
                       &MvStrokeShapeModel::endTipChanged, MvUndoable::Bump);
}

bool MvStrokeShapeModel::applyToModel(MvItemModel *model)
{
    auto *stroke = qobject_cast<MvStrokeShapeModel *>(model);
    // A closed shape as target takes the stroke style from the base call, then fails the cast and
    // gets no tips.
    if (!MvShapeModel::applyToModel(model) || !stroke)
        return false;
    stroke->setStartTip(m_startTip);
    stroke->setEndTip(m_endTip);
    return true;
}
