/*
 * Passes the parent to QQuickItem and adds no behaviour of its own.
 */
#include "MvDrawingToolView.h"

MvDrawingToolView::MvDrawingToolView(QQuickItem *parent)
    : QQuickItem(parent)
{
}

MvDrawingToolView::~MvDrawingToolView() = default;
