/*
 * Keeps a stroke item in step with its model and builds its costlier parts on demand. Model
 * signals are copied over one property at a time, while the two onApply methods carry the whole
 * stroke either way. Each update method compares what the view now needs with what it already has,
 * so it can be run again at no harm. The layer, tips and badges wait for componentComplete, which
 * looks up the shared object they depend on and then runs every update once.
 */
#include "MvPolylineView.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include "KelboPolygon.h"
#include "MvPolylineViewShared.h"

namespace {

const QString kActiveState = QStringLiteral("active");

}  // namespace

MvPolylineView::MvPolylineView(QQuickItem *parent)
    : MvPathShape(parent)
{
    // Long freehand strokes are painted as smooth curves through their samples.
    setAutoSmoothDrawing(true);
    // A stroke takes no pointer input of its own: the canvas finds strokes under the pointer
    // through their models. Left enabled, every press and move would make Qt's delivery test
    // the pointer against the exact outline of every stroke on the page.
    setEnabled(false);
    connect(this, &QQuickItem::stateChanged, this, &MvPolylineView::updateHighlight);
    connect(this, &KelboShape::strokeColorChanged, this, &MvPolylineView::onColourChanged);
    connect(this, &KelboPathShape::startTipChanged, this, &MvPolylineView::updateTips);
    connect(this, &KelboPathShape::endTipChanged, this, &MvPolylineView::updateTips);
}

MvPolylineView::~MvPolylineView()
{
    // The extras bind to this view: they go while it is still whole.
    delete m_tips;
    // The pointers clear themselves when their object is deleted, and deleting a null one does
    // nothing, so extras that were never made need no test.
    delete m_badges;
}

void MvPolylineView::setModel(MvPolylineModel *model)
{
    if (m_model == model)
        return;
    // The old model must be cut off before m_model changes: the lambdas below read m_model, not
    // the sender, so a signal from the old model would copy the new one's values.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    // No stroke values are copied here. Only later changes arrive through these connections; a
    // full copy takes onApplyFromModel.
    if (model) {
        const auto follow = [this, model](auto signal, auto apply) {
            m_modelConnections.append(connect(model, signal, this, apply));
        };
        follow(&MvPolylineModel::pointsChanged, [this] { setPoints(m_model->points()); });
        follow(&MvStrokeShapeModel::startTipChanged, [this] { setStartTip(m_model->startTip()); });
        follow(&MvStrokeShapeModel::endTipChanged, [this] { setEndTip(m_model->endTip()); });
        follow(&MvShapeModel::lineColorChanged, [this] { setStrokeColor(m_model->lineColor()); });
        follow(&MvShapeModel::lineWidthChanged, [this] { setStrokeWidth(m_model->lineWidth()); });
        follow(&MvShapeModel::lineCapChanged, [this] { setLineCap(m_model->lineCap()); });
        follow(&MvShapeModel::lineJoinChanged, [this] { setLineJoin(m_model->lineJoin()); });
        follow(&MvShapeModel::dashPatternChanged, [this] { setDashPattern(m_model->dashPattern()); });
        follow(&MvItemModel::linkUrlChanged, [this] { updateBadges(); });
        follow(&MvItemModel::isInfiniteCloneChanged, [this] { updateBadges(); });
    }
    Q_EMIT modelChanged();
    updateBadges();
}

qreal MvPolylineView::frameMinSize() const
{
    // The shared object is null until componentComplete and stays null if it could not be made;
    // the default size serves then.
    return m_shared ? m_shared->frameMinSize() : MvPolylineViewShared::DefaultFrameMinSize;
}

bool MvPolylineView::coordinatorAcquiring() const
{
    return m_shared && m_shared->coordinatorAcquiring();
}

void MvPolylineView::onApplyFromModel(const QVariant &model)
{
    // A variant that holds no polyline model casts to null and leaves the view as it was.
    if (const auto *polyline = qobject_cast<MvPolylineModel *>(model.value<QObject *>()))
        applyStroke(polyline);
}

// Reads the model it is given, which need not be m_model, and does not start following it.
void MvPolylineView::applyStroke(const MvPolylineModel *model)
{
    setStrokeWidth(model->lineWidth());
    setStrokeColor(model->lineColor());
    setLineCap(model->lineCap());
    setLineJoin(model->lineJoin());
    setDashPattern(model->dashPattern());
    setStartTip(model->startTip());
    setEndTip(model->endTip());
    setPoints(model->points());
}

void MvPolylineView::onApplyToModel(const QVariant &model)
{
    auto *polyline = qobject_cast<MvPolylineModel *>(model.value<QObject *>());
    if (!polyline)
        return;
    polyline->setLineWidth(strokeWidth());
    polyline->setLineColor(strokeColor());
    // The casts here and for the join and tips pass the number through, so the view's and the
    // model's enumerators must keep equal values.
    polyline->setLineCap(MvShapeModel::LineCap(lineCap()));
    polyline->setLineJoin(MvShapeModel::LineJoin(lineJoin()));
    polyline->setDashPattern(dashPattern());
    polyline->setStartTip(MvStrokeShapeModel::LineTip(startTip()));
    polyline->setEndTip(MvStrokeShapeModel::LineTip(endTip()));
    polyline->setPoints(polygon());
}

void MvPolylineView::componentComplete()
{
    MvPathShape::componentComplete();
    // Must precede the updates below: updateLayer, updateTips and updateBadges return at once
    // while this is false.
    m_complete = true;
    m_shared = MvPolylineViewShared::of(qmlEngine(this));
    if (m_shared) {
        connect(m_shared, &MvPolylineViewShared::frameMinSizeChanged, this,
                &MvPolylineView::onFrameMinSizeChanged);
        setHighlightedColor(m_shared->highlightedColor());
    }
    // The flag starts false whatever the colour is, so a stroke that begins translucent without a
    // colour signal would otherwise get no layer.
    m_translucent = translucent();
    updateFrameMargins();
    updateLayer();
    updateHighlight();
    updateTips();
    updateBadges();
}

void MvPolylineView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    MvPathShape::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        updateFrameMargins();
}

void MvPolylineView::onColourChanged()
{
    const bool now = translucent();
    // Only crossing between opaque and translucent matters: going from alpha 128 to 64 returns
    // here, as the layer is needed either way.
    if (now == m_translucent)
        return;
    m_translucent = now;
    updateLayer();
    Q_EMIT translucentChanged();
}

void MvPolylineView::onFrameMinSizeChanged()
{
    Q_EMIT frameMinSizeChanged();
    updateFrameMargins();
}

void MvPolylineView::updateFrameMargins()
{
    const qreal least = frameMinSize();
    // With a least size of 16, a stroke 100 wide and 4 high gets margins (0, 6): 4 + 6 + 6 makes
    // 16.
    const QPointF margins(width() < least ? (least - width()) / 2 : 0,
                          height() < least ? (least - height()) / 2 : 0);
    if (margins == m_frameMargins)
        return;
    m_frameMargins = margins;
    Q_EMIT frameMarginsChanged();
}

void MvPolylineView::updateHighlight()
{
    const bool active = state() == kActiveState;
    // The view starts following the flag when it first becomes active and then stays connected, so
    // idle strokes are not woken by each change. Until then coordinatorAcquiringChanged is not
    // emitted.
    if (active && m_shared && !m_followsAcquiring) {
        m_followsAcquiring = true;
        connect(m_shared, &MvPolylineViewShared::coordinatorAcquiringChanged, this, [this] {
            Q_EMIT coordinatorAcquiringChanged();
            updateHighlight();
        });
    }
    setHighlighted(active && !coordinatorAcquiring());
}

void MvPolylineView::updateLayer()
{
    if (!m_complete)
        return;
    if (m_translucent && m_shared && !m_followsSnapshots) {
        m_followsSnapshots = true;
        connect(m_shared, &MvPolylineViewShared::isOnSnapshotViewChanged, this,
                &MvPolylineView::updateLayer);
    }
    // Without the shared effect the colour's own alpha paints the stroke.
    const bool layered = m_translucent && m_shared && m_shared->layerEffect()
                         && !m_shared->isOnSnapshotView();
    // An opaque stroke never gets a layer object: reading "layer" makes one.
    if (!layered && !m_layerMade) {
        setOpaqueStroke(false);
        return;
    }
    // This read creates the layer object. Past this point with m_layerMade false, layered must be
    // true, so m_shared and its effect are known to exist below.
    auto *layer = qvariant_cast<QObject *>(property("layer"));
    if (!layer)
        return;
    if (!m_layerMade) {
        m_layerMade = true;
        layer->setProperty("smooth", true);
        layer->setProperty("effect", QVariant::fromValue(m_shared->layerEffect()));
    }
    // Painting mode and layer switch together. When the colour turns opaque or a snapshot view
    // appears, the layer object is kept but disabled, ready for reuse.
    setOpaqueStroke(layered);
    layer->setProperty("enabled", layered);
}

void MvPolylineView::updateTips()
{
    if (!m_complete)
        return;
    const bool needed = startTip() != MvStrokeShapeModel::LineTipNone
                        || endTip() != MvStrokeShapeModel::LineTipNone;
    if (needed && !m_tips && m_shared) {
        m_tips = makeExtra(m_shared->tips());
        // The QObject parent set by makeExtra only governs lifetime; an item is drawn only once it
        // has a visual parent too.
        if (auto *item = qobject_cast<QQuickItem *>(m_tips.data()))
            item->setParentItem(this);
    } else if (!needed && m_tips) {
        delete m_tips;
    }
}

void MvPolylineView::updateBadges()
{
    if (!m_complete)
        return;
    // Without a model nothing is needed, so clearing the model also removes existing badges.
    const bool needed = m_model && (!m_model->linkUrl().toString().isEmpty() || m_model->isInfiniteClone());
    if (needed && !m_badges && m_shared)
        m_badges = makeExtra(m_shared->badges());
    else if (!needed && m_badges)
        delete m_badges;
}

QObject *MvPolylineView::makeExtra(QQmlComponent *component)
{
    if (!component)
        return nullptr;
    // Passing "view" as an initial property sets it before creation completes, so the extra's
    // bindings can use it from the start.
    QObject *extra = component->createWithInitialProperties({{QStringLiteral("view"), QVariant::fromValue(this)}});
    if (!extra) {
        qWarning().noquote() << "[FAIL] polyline view: extra not made:" << component->errorString();
        return nullptr;
    }
    // Explicit C++ ownership keeps the QML garbage collector from deleting an object that the view
    // deletes itself.
    QQmlEngine::setObjectOwnership(extra, QQmlEngine::CppOwnership);
    extra->setParent(this);
    return extra;
}
