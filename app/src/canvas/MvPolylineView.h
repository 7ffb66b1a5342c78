#pragma once

#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "MvPathShape.h"
#include "MvPolylineModel.h"

class MvPolylineViewShared;

// The view of a polyline item (pen strokes among them): a copy of the model's stroke that
// follows the model's changes. Edits made on the view (the pen drawing into it) reach the model
// only when the canvas writes the view back (onApplyToModel).
//
// The points are item-local and lie half the line width inside the box, as the model keeps
// them; the pen's "From" edits fit the box the same way, so the stroke never leaves the view.
//
// Pages hold thousands of strokes, so a plain stroke is this one item and nothing else: the
// values it follows from the program (MvPolylineViewShared) are read from one object per
// engine, and everything else is made only when needed:
//  - a translucent colour is painted opaque into a layer that carries the colour's alpha (not
//    while a snapshot view is shown), so that the segments of one stroke that cross do not
//    darken each other; the item's own opacity is the model's and stays untouched;
//  - the line tips, for a stroke that has one;
//  - the link and clone badges, for a stroke whose model has a link or is an infinite clone.
// The view is highlighted while its state is "active" and the canvas's coordinator is not
// acquiring.
class MvPolylineView : public MvPathShape
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLPolylineView)

    Q_PROPERTY(MvPolylineModel *model READ model WRITE setModel NOTIFY modelChanged)
    // The selection handles' size: a thinner or lower stroke is framed as if it had that size,
    // half of the difference on each side, so that its handles do not overlap.
    Q_PROPERTY(qreal frameMinSize READ frameMinSize NOTIFY frameMinSizeChanged)
    // How far the item's frame reaches beyond the view on each side.
    Q_PROPERTY(QPointF frameMargins READ frameMargins NOTIFY frameMarginsChanged)
    Q_PROPERTY(bool translucent READ translucent NOTIFY translucentChanged)
    Q_PROPERTY(bool coordinatorAcquiring READ coordinatorAcquiring NOTIFY coordinatorAcquiringChanged)

public:
    explicit MvPolylineView(QQuickItem *parent = nullptr);
    ~MvPolylineView() override;

    MvPolylineModel *model() const { return m_model; }
    void setModel(MvPolylineModel *model);
    qreal frameMinSize() const;
    QPointF frameMargins() const { return m_frameMargins; }
    bool translucent() const { return strokeColor().alpha() < 255; }
    bool coordinatorAcquiring() const;

    // The view protocol: copies the model's stroke into the view (the width first: the points
    // are placed for it).
    Q_INVOKABLE void onApplyFromModel(const QVariant &model);
    // Writes the view's stroke to the model (the width before the points: a width change moves
    // the model's points).
    Q_INVOKABLE void onApplyToModel(const QVariant &model);

Q_SIGNALS:
    void modelChanged();
    void frameMinSizeChanged();
    void frameMarginsChanged();
    void translucentChanged();
    void coordinatorAcquiringChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void applyStroke(const MvPolylineModel *model);
    void onColourChanged();
    void onFrameMinSizeChanged();
    void updateFrameMargins();
    void updateHighlight();
    void updateLayer();
    void updateTips();
    void updateBadges();
    // Makes `component` with "view" set to this view, owned by this view; null on failure
    // (reported with "[FAIL]").
    QObject *makeExtra(QQmlComponent *component);

    QPointer<MvPolylineModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    QPointer<MvPolylineViewShared> m_shared;
    QPointF m_frameMargins;
    QPointer<QObject> m_tips;
    QPointer<QObject> m_badges;
    bool m_complete = false;
    bool m_translucent = false;
    bool m_followsSnapshots = false;  // connected to the shared snapshot flag
    bool m_followsAcquiring = false;  // connected to the shared acquiring flag
    bool m_layerMade = false;         // the layer's effect and smoothing are set
};
