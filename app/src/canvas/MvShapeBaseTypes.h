#pragma once

#include <QtQml/qqmlregistration.h>

#include "KelboPathShape.h"
#include "KelboShape.h"
#include "KelboSolidShape.h"

// The shapes' base classes, registered without a QML name: they appear as property types
// (KelboPathShape*, KelboSolidShape*) and QML needs their properties on every derived shape.
struct MvShapeTypes
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(KelboShape)
};

struct MvPathShapeTypes
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(KelboPathShape)
};

struct MvSolidShapeTypes
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(KelboSolidShape)
};
