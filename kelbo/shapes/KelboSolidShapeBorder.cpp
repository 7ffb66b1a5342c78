/*
 * Forwards the border's colour and width to the shape that owns it and stores neither, so both
 * names always read the same value.
 */
#include "KelboSolidShapeBorder.h"

#include "KelboSolidShape.h"

KelboSolidShapeBorder::KelboSolidShapeBorder(KelboSolidShape *shape)
    : QObject(shape)
    , m_shape(shape)
{
    // Relaying the shape's signals covers changes made through either name, so the setters below
    // emit nothing themselves.
    connect(shape, &KelboShape::strokeColorChanged, this, &KelboSolidShapeBorder::colorChanged);
    connect(shape, &KelboShape::strokeWidthChanged, this, &KelboSolidShapeBorder::widthChanged);
}

KelboSolidShapeBorder::~KelboSolidShapeBorder() = default;

QColor KelboSolidShapeBorder::color() const
{
    return m_shape->strokeColor();
}

void KelboSolidShapeBorder::setColor(const QColor &color)
{
    m_shape->setStrokeColor(color);
}

qreal KelboSolidShapeBorder::width() const
{
    return m_shape->strokeWidth();
}

void KelboSolidShapeBorder::setWidth(qreal width)
{
    m_shape->setStrokeWidth(width);
}
