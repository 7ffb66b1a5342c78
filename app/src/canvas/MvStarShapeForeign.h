#pragma once

#include <QtQml/qqmlregistration.h>

#include "KelboStarShape.h"

// Makes the framework's KelboStarShape creatable in QML as "MVLStarShape".
struct MvStarShapeForeign
{
    Q_GADGET
    QML_FOREIGN(KelboStarShape)
    QML_NAMED_ELEMENT(MVLStarShape)
};
