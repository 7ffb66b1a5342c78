#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

#include "XQmlDataModel.h"

// The anonymous QQuickItem registration the module's item-derived types rely on.
struct MvModelTypes
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QQuickItem)
};

// The framework's data-model base, known to QML as the anonymous base of the models.
struct MvDataModelForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(XQmlDataModel)
};
