#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "XTransactionStub.h"

// A page of a scene. For now only its place in the transaction chain: the page list links its
// stub while the page is in it. Items, background and view state come with the page model.
class MvPageModel : public QObject, public XTransactionStub
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLPageModel)

public:
    explicit MvPageModel(QObject *parent = nullptr);
};
