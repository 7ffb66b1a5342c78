/*
 * Makes a rectangle's corner radius and revealer flag undoable, each under its own key, and copies
 * both onto another model through that model's setters.
 */
#include "MvRectModel.h"

#include "MvUndoable.h"

MvRectModel::MvRectModel(QObject *parent) : MvSolidShapeModel(parent) {}

void MvRectModel::setCornerRadius(double radius)
{
    MvUndoable::assign(this, QStringLiteral("cornerRadius"), &MvRectModel::m_cornerRadius, radius,
                       &MvRectModel::cornerRadiusChanged, MvUndoable::Bump);
}

void MvRectModel::setIsRevealer(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isRevealer"), &MvRectModel::m_isRevealer, on,
                       &MvRectModel::isRevealerChanged, MvUndoable::Bump);
}

bool MvRectModel::applyToModel(MvItemModel *model)
{
    auto *rect = qobject_cast<MvRectModel *>(model);
    // The base copy runs before the cast result is tested, so a solid target that is no rectangle
    // still gets stroke and fill.
    if (!MvSolidShapeModel::applyToModel(model) || !rect)
        return false;
    rect->setCornerRadius(m_cornerRadius);
    rect->setIsRevealer(m_isRevealer);
    return true;
}
