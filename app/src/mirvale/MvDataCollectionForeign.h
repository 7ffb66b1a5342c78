#pragma once

#include "MvDataCollection.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

class QQmlEngine;

// The QML singleton "MVLDataCollection": the process-wide MvDataCollection, owned by C++ so that
// the engine never deletes it. The wrapper gives QML create(); left to itself QML would build
// a collection of its own with the default constructor.
struct MvDataCollectionForeign
{
    Q_GADGET
    QML_FOREIGN(MvDataCollection)
    QML_NAMED_ELEMENT(MVLDataCollection)
    QML_SINGLETON

public:
    static MvDataCollection *create(QQmlEngine *, QJSEngine *)
    {
        MvDataCollection *collection = MvDataCollection::instance();
        QJSEngine::setObjectOwnership(collection, QJSEngine::CppOwnership);
        return collection;
    }
};
