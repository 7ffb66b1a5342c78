/*
 * Holds the constructor and destructor; paint() is left to the subclasses.
 */
#include "MvPaintedDrawingToolView.h"

MvPaintedDrawingToolView::MvPaintedDrawingToolView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

MvPaintedDrawingToolView::~MvPaintedDrawingToolView() = default;
