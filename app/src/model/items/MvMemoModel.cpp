/*
 * Adds a note style and an owner name to a text item, both set and copied through recorded
 * setters.
 */
#include "MvMemoModel.h"

#include "MvUndoable.h"

MvMemoModel::MvMemoModel(QObject *parent) : MvTextModel(parent)
{
    setIsResizable(false);
    setMemoStyle(QStringLiteral("sky_blue"));
}

void MvMemoModel::setMemoStyle(const QString &style)
{
    MvUndoable::assign(this, QStringLiteral("memoStyle"), &MvMemoModel::m_memoStyle, style,
                       &MvMemoModel::memoStyleChanged, MvUndoable::Bump);
}

void MvMemoModel::setName(const QString &name)
{
    MvUndoable::assign(this, QStringLiteral("name"), &MvMemoModel::m_name, name,
                       &MvMemoModel::nameChanged, MvUndoable::Bump);
}

bool MvMemoModel::applyToModel(MvItemModel *model)
{
    if (!MvTextModel::applyToModel(model))
        return false;
    // A target that passes the text step but is no memo keeps what that step copied, although the
    // result is false.
    auto *target = qobject_cast<MvMemoModel *>(model);
    if (!target)
        return false;
    target->setMemoStyle(m_memoStyle);
    target->setName(m_name);
    return true;
}
