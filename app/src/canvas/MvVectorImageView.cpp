/*
 * Turns a model's SVG bytes into a scene-graph node. Each change that matters ends in
 * requestRepaint(), which sets the dirty flag and schedules an update; updatePaintNode() clears
 * the flag, fetches the bytes for the present size, loads them if they are new and paints. The
 * applied model is what gets painted, while the model property decides whose signals are followed.
 */
#include "MvVectorImageView.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>  // for abs

#include "MvSvgSanitizer.h"
#include "NanoPaintDevice.h"

namespace {

// What the renderer loads for nothing to draw: valid, so that it never warns.
const QByteArray kEmptySvg = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");

// Fuzzy, except that a side of 0 compares exactly (within 1e-12): qFuzzyCompare has no
// tolerance at 0.
bool sameLength(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return qFuzzyCompare(a, b);
}

} // namespace

MvVectorImageView::MvVectorImageView(QQuickItem *parent)
    : QQuickItem(parent), m_svgRenderer(new QSvgRenderer(this))
{
    // Without this flag the scene graph would not call updatePaintNode().
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
    // An animated drawing must not start a timer: the renderer is used on the render thread.
    m_svgRenderer->setFramesPerSecond(0);
}

MvVectorImageView::~MvVectorImageView() = default;

void MvVectorImageView::setModel(MvVectorImageModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // A new model replaces one set through onApplyFromModel() too.
    m_appliedModel = model;
    Q_EMIT modelChanged();
    requestRepaint();
    if (model) {
        connect(model, &MvVectorImageModel::fillColorChanged, this,
                &MvVectorImageView::requestRepaint);
        connect(model, &MvVectorImageModel::lineColorChanged, this,
                &MvVectorImageView::requestRepaint);
        connect(model, &MvVectorImageModel::lineWidthChanged, this,
                &MvVectorImageView::requestRepaint);
    }
}

void MvVectorImageView::onApplyFromModel(const QVariant &model)
{
    // A variant that holds no vector-image model gives null here, which clears the drawing.
    auto *applied = qobject_cast<MvVectorImageModel *>(model.value<QObject *>());
    if (applied == m_appliedModel)
        return;
    m_appliedModel = applied;
    requestRepaint();
}

void MvVectorImageView::onApplyToModel(const QVariant &)
{
}

void MvVectorImageView::requestRepaint()
{
    if (m_dirty)
        return;
    m_dirty = true;
    update();
}

void MvVectorImageView::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange || change == ItemAntialiasingHasChanged
        || change == ItemDevicePixelRatioHasChanged) {
        requestRepaint();
    }
    QQuickItem::itemChange(change, value);
}

void MvVectorImageView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // A mere move keeps the node, since its content is in item coordinates.
    if (!sameLength(newGeometry.width(), oldGeometry.width())
        || !sameLength(newGeometry.height(), oldGeometry.height())) {
        requestRepaint();
    }
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

void MvVectorImageView::loadIfChanged(const QByteArray &svg)
{
    // The comparison uses the bytes as the model gave them, before the image removal. A refused
    // SVG is remembered as well, so its warning is logged once and not at every repaint.
    if (svg == m_lastSvgData)
        return;
    const QByteArray safe = MvSvgSanitizer::withoutImages(svg);
    m_svgRenderer->load(safe.isEmpty() ? kEmptySvg : safe);
    m_lastSvgData = svg;
}

QSGNode *MvVectorImageView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // Without an old node there is nothing to reuse, so the view paints even when not dirty.
    if (oldNode && !m_dirty)
        return oldNode;
    m_dirty = false;

    NanoPaintDevice device(this, oldNode);
    QPainter painter(&device);
    MvVectorImageModel *const model = m_appliedModel;
    loadIfChanged(model ? model->svgData(size()) : QByteArray());
    // Stretches the drawing over the whole item, as the renderer's default aspect mode ignores
    // proportions.
    m_svgRenderer->render(&painter, QRectF(0, 0, width(), height()));
    // Must end before the node is taken: the painter's destructor would run only after the return
    // value is made.
    painter.end();
    return device.engine().painter().paintNode();
}
