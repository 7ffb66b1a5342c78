#pragma once

#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "MvSolidShapeModel.h"

// A cover that hides part of the page until it is slid away; its side toolbar can stretch it
// over the visible canvas. Hit tests are the item's box.
class MvRevealerModel : public MvSolidShapeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLRevealerModel)

    Q_PROPERTY(bool sideToolBarActivated READ sideToolBarActivated WRITE setSideToolBarActivated NOTIFY sideToolBarActivatedChanged)

public:
    explicit MvRevealerModel(QObject *parent = nullptr);

    // Whether the revealer's side toolbar is shown for it.
    bool sideToolBarActivated() const { return m_sideToolBarActivated; }
    void setSideToolBarActivated(bool on);

    // Whether `rect` (page coordinates) lies inside the revealer's box; a side that is equal
    // by fuzzy comparison counts as inside.
    Q_INVOKABLE bool contains(const QRectF &rect) const;
    // Makes the box `rect` (page coordinates): size with content update, then position; both
    // recorded when a transaction is open.
    Q_INVOKABLE void tryFitToRect(const QRectF &rect);

    // Adds nothing to the fill; false unless `model` is a revealer.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void sideToolBarActivatedChanged();

private:
    bool m_sideToolBarActivated = false;
};
