#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

#include "KelboAppUpdate.h"
#include "KelboContext.h"
#include "XQmlDataModel.h"

// The anonymous QQuickItem registration the module's item-derived types rely on.
struct MvShellTypes
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QQuickItem)
};

// The framework bases that appear as property and argument types of the module's classes,
// known to QML without a name of their own.
struct MvShellAppUpdateBase
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(KelboAppUpdate)
};

struct MvShellContextBase
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(KelboContext)
};

struct MvShellDataModelBase
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(XQmlDataModel)
};
