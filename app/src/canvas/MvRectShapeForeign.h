#pragma once

#include <QtQml/qqmlregistration.h>

#include "KelboRectShape.h"

// Makes the framework's KelboRectShape creatable in QML as "MVLRectShape".
struct MvRectShapeForeign
{
    Q_GADGET
    QML_FOREIGN(KelboRectShape)
    QML_NAMED_ELEMENT(MVLRectShape)
};
