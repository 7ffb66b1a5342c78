/*
 * Both setters ignore an unchanged value and store a new one before signalling, so listeners read
 * the current state.
 */
#include "MvSwatchBorder.h"

MvSwatchBorder::MvSwatchBorder(QObject *parent)
    : QObject(parent)
{
}

void MvSwatchBorder::setWidth(qreal width)
{
    if (qFuzzyCompare(m_width, width))
        return;
    m_width = width;
    Q_EMIT changed();
}

void MvSwatchBorder::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT changed();
}
