#pragma once

#include <QList>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// An item model that records each content rescale, to show when the registry lets the content
// follow a new size.
class StretchProbe : public MvItemModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    using MvItemModel::MvItemModel;

    QList<QSizeF> rescaledTo;

protected:
    void resizeContent(const QSizeF &oldSize, const QSizeF &newSize) override
    {
        // As the shapes do: only a stretchable item with a size before and after.
        if (isContentStretchable() && !oldSize.isEmpty() && !newSize.isEmpty())
            rescaledTo.append(newSize);
        MvItemModel::resizeContent(oldSize, newSize);
    }
};
