#pragma once

#include <QtQml/qqmlregistration.h>

#include "KelboRegularShape.h"

// Makes the framework's KelboRegularShape creatable in QML as "MVLRegularShape".
struct MvRegularShapeForeign
{
    Q_GADGET
    QML_FOREIGN(KelboRegularShape)
    QML_NAMED_ELEMENT(MVLRegularShape)
};
