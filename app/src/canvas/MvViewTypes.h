#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

#include "MvDrawingToolView.h"
#include "MvPaintedDrawingToolView.h"

// The anonymous QQuickItem registration the module's item-derived types rely on.
struct MvViewTypes
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QQuickItem)
};

// The stationery tools' item bases, property types of the canvas, known to QML without a name.
struct MvDrawingToolViewBase
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(MvDrawingToolView)
};

struct MvPaintedDrawingToolViewBase
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(MvPaintedDrawingToolView)
};
