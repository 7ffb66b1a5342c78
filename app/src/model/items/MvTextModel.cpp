/*
 * Keeps the state of a text item and hands changes to MvUndoable::assign, together with the undo
 * key, the member to write and the signal to raise. The setters add no checks or side effects of
 * their own. Copying to another item goes through that item's setters, so the target records and
 * announces a copied value just as it does a direct write.
 */
#include "MvTextModel.h"

#include "MvUndoable.h"

MvTextModel::MvTextModel(QObject *parent) : MvItemModel(parent)
{
    // The flag is kept by the base class, so it is set through the inherited setter once the base
    // constructor has run.
    setIsContentFlowable(true);
}

void MvTextModel::setText(const QString &text)
{
    // The string is the undo key and has to match the property name; Bump makes the change count
    // towards the revision as well.
    MvUndoable::assign(this, QStringLiteral("text"), &MvTextModel::m_text, text,
                       &MvTextModel::textChanged, MvUndoable::Bump);
}

void MvTextModel::setFont(const QFont &font)
{
    MvUndoable::assign(this, QStringLiteral("font"), &MvTextModel::m_font, font,
                       &MvTextModel::fontChanged, MvUndoable::Bump);
}

void MvTextModel::setTextColor(const QColor &color)
{
    MvUndoable::assign(this, QStringLiteral("textColor"), &MvTextModel::m_textColor, color,
                       &MvTextModel::textColorChanged, MvUndoable::Bump);
}

void MvTextModel::setBackgroundColor(const QColor &color)
{
    MvUndoable::assign(this, QStringLiteral("backgroundColor"), &MvTextModel::m_backgroundColor,
                       color, &MvTextModel::backgroundColorChanged, MvUndoable::Bump);
}

void MvTextModel::setHighlightColor(const QColor &color)
{
    MvUndoable::assign(this, QStringLiteral("highlightColor"), &MvTextModel::m_highlightColor,
                       color, &MvTextModel::highlightColorChanged, MvUndoable::Bump);
}

void MvTextModel::setAlignment(Alignment alignment)
{
    MvUndoable::assign(this, QStringLiteral("alignment"), &MvTextModel::m_alignment, alignment,
                       &MvTextModel::alignmentChanged, MvUndoable::Bump);
}

void MvTextModel::setIsEditable(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isEditable"), &MvTextModel::m_isEditable, on,
                       &MvTextModel::isEditableChanged, MvUndoable::Bump);
}

void MvTextModel::setIsAreaStyle(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isAreaStyle"), &MvTextModel::m_isAreaStyle, on,
                       &MvTextModel::isAreaStyleChanged, MvUndoable::Bump);
}

void MvTextModel::setIsRichText(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isRichText"), &MvTextModel::m_isRichText, on,
                       &MvTextModel::isRichTextChanged, MvUndoable::Bump);
}

bool MvTextModel::applyToModel(MvItemModel *model)
{
    // The item base is copied before the type is checked, so a target that is no text may already
    // hold the new base values when this returns false.
    if (!MvItemModel::applyToModel(model))
        return false;
    auto *target = qobject_cast<MvTextModel *>(model);
    if (!target)
        return false;
    target->setFont(m_font);
    target->setText(m_text);
    target->setTextColor(m_textColor);
    target->setBackgroundColor(m_backgroundColor);
    target->setHighlightColor(m_highlightColor);
    target->setIsEditable(m_isEditable);
    target->setIsAreaStyle(m_isAreaStyle);
    target->setAlignment(m_alignment);
    target->setIsRichText(m_isRichText);
    return true;
}
