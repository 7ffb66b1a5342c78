#pragma once

#include <QVariantMap>

#include "MvModuleItem.h"

class MvItemModel;
class MvPageModel;
class QObject;

// What pages and items ask of the registry that made them (their `module`) when they copy
// themselves: a new, empty model of a kind, made with the given parent and initial properties.
// The item-type registry (MvModule) implements it. Both return null when the model cannot be
// made (the registry logs why).
class MvModelFactory
{
public:
    virtual ~MvModelFactory() = default;

    virtual MvPageModel *createPageModel(QObject *parent, const QVariantMap &props) = 0;
    virtual MvItemModel *createItemModel(MvModuleItem::Type type, QObject *parent,
                                         const QVariantMap &props) = 0;
};
