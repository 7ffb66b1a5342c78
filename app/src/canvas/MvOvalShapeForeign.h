#pragma once

#include <QtQml/qqmlregistration.h>

#include "KelboOvalShape.h"

// Makes the framework's KelboOvalShape creatable in QML as "MVLOvalShape".
struct MvOvalShapeForeign
{
    Q_GADGET
    QML_FOREIGN(KelboOvalShape)
    QML_NAMED_ELEMENT(MVLOvalShape)
};
