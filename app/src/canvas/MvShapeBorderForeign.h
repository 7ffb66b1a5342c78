#pragma once

#include <QtQml/qqmlregistration.h>

#include "KelboSolidShapeBorder.h"

// The `border` group of the solid shapes, visible in QML as "MVLShapeBorder" but made only by
// its shape.
struct MvShapeBorderForeign
{
    Q_GADGET
    QML_FOREIGN(KelboSolidShapeBorder)
    QML_NAMED_ELEMENT(MVLShapeBorder)
    QML_UNCREATABLE("internal class")
};
