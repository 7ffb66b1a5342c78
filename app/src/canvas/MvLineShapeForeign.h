#pragma once

#include <QtQml/qqmlregistration.h>

#include "KelboLineShape.h"

// Makes the framework's KelboLineShape creatable in QML as "MVLLineShape".
struct MvLineShapeForeign
{
    Q_GADGET
    QML_FOREIGN(KelboLineShape)
    QML_NAMED_ELEMENT(MVLLineShape)
};
