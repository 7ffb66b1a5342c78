/*
 * Adds an undoable fill colour to the stroke style and copies it after that style.
 */
#include "MvSolidShapeModel.h"

#include "MvUndoable.h"

MvSolidShapeModel::MvSolidShapeModel(QObject *parent) : MvShapeModel(parent) {}

void MvSolidShapeModel::setFillColor(const QColor &color)
{
    MvUndoable::assign(this, QStringLiteral("fillColor"), &MvSolidShapeModel::m_fillColor, color,
                       &MvSolidShapeModel::fillColorChanged, MvUndoable::Bump);
}

bool MvSolidShapeModel::applyToModel(MvItemModel *model)
{
    auto *solid = qobject_cast<MvSolidShapeModel *>(model);
    // The base copy runs first, so an open stroke gets the stroke style even though false is
    // returned.
    if (!MvShapeModel::applyToModel(model) || !solid)
        return false;
    solid->setFillColor(m_fillColor);
    return true;
}
