#pragma once

#include <QQuickPaintedItem>

#include "MvDrawingTool.h"

// A stationery tool that paints its own scales with QPainter (ruler, set square). The interface
// is the second base; see MvDrawingToolView.
class MvPaintedDrawingToolView : public QQuickPaintedItem, public MvDrawingTool
{
    Q_OBJECT
    Q_INTERFACES(MvDrawingTool)

public:
    explicit MvPaintedDrawingToolView(QQuickItem *parent = nullptr);
    ~MvPaintedDrawingToolView() override;
};
