#pragma once

#include <QtQml/qqmlregistration.h>

#include "KelboPolygon.h"

// Makes the framework's point list creatable in QML as "MVLPolygon" without the framework
// layer knowing about QML modules.
struct MvPolygonForeign
{
    Q_GADGET
    QML_FOREIGN(KelboPolygon)
    QML_NAMED_ELEMENT(MVLPolygon)
};
