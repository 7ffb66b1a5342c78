#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "XTransactionStub.h"

// An item of a page. For now only its place in the transaction chain: the item list links its
// stub while the item is in it. Properties, geometry and the rest come with the item model.
class MvItemModel : public QObject, public XTransactionStub
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLItemModel)

public:
    explicit MvItemModel(QObject *parent = nullptr);
};
