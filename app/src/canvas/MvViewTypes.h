#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

// The anonymous QQuickItem registration the module's item-derived types rely on.
struct MvViewTypes
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QQuickItem)
};
