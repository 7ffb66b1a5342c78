/*
 * Holds a shape's style and turns it into scene graph nodes. The number setters refuse unusable
 * input, and an unchanged value raises no flag and no signal. Other changes mark either the whole
 * node or only the colour as dirty, and updatePaintNode() later picks the cheapest answer: keep
 * the old node, re-colour it, or tessellate again. Each full paint records which parts it drew and
 * at what scale, and the next call decides from that record.
 */
#include "KelboShape.h"

#include "NanoBrush.h"
#include "NanoPainter.h"

#include <QSGNode>

#include <cmath>  // for isfinite

namespace {

const QString kShapePath = QStringLiteral("shape");

bool isKnownCap(int cap)
{
    return cap == Qt::FlatCap || cap == Qt::SquareCap || cap == Qt::RoundCap;
}

bool isKnownJoin(int join)
{
    return join == Qt::MiterJoin || join == Qt::BevelJoin || join == Qt::RoundJoin;
}

// Empty when the pattern is usable, else why not.
const char *dashPatternProblem(const QList<qreal> &pattern)
{
    // The size is checked first, so the loop below never walks more than MaxDashEntries values.
    if (pattern.size() > KelboShape::MaxDashEntries)
        return "too many entries";
    for (qreal entry : pattern) {
        if (!std::isfinite(entry) || entry < 0)
            return "an entry is negative or not finite";
    }
    return nullptr;
}

}  // namespace

KelboShape::KelboShape(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Qt Quick calls updatePaintNode() only for items that carry this flag.
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
}

KelboShape::~KelboShape() = default;

void KelboShape::setStrokeColor(const QColor &color)
{
    if (color == m_strokeColor)
        return;
    m_strokeColor = color;
    // A colour that goes from transparent to visible also takes this path; restyle() then declines
    // and a full paint follows.
    markColorDirty();
    Q_EMIT strokeColorChanged();
}

void KelboShape::setStrokeWidth(qreal width)
{
    if (!std::isfinite(width) || width < 0) {
        qWarning("[FAIL] KelboShape: stroke width %g refused", width);
        return;
    }
    if (width == m_strokeWidth)
        return;
    m_strokeWidth = width;
    // The width shapes the tessellated edge and, for box-based shapes, the inset of the outline,
    // so re-colouring would not be enough.
    markNodeDirty();
    Q_EMIT strokeWidthChanged();
}

void KelboShape::setLineCap(int cap)
{
    if (!isKnownCap(cap)) {
        qWarning("[FAIL] KelboShape: unknown line cap %d", cap);
        return;
    }
    if (cap == m_lineCap)
        return;
    m_lineCap = Qt::PenCapStyle(cap);
    markNodeDirty();
    Q_EMIT lineCapChanged();
}

void KelboShape::setLineJoin(int join)
{
    if (!isKnownJoin(join)) {
        qWarning("[FAIL] KelboShape: unknown line join %d", join);
        return;
    }
    if (join == m_lineJoin)
        return;
    m_lineJoin = Qt::PenJoinStyle(join);
    markNodeDirty();
    Q_EMIT lineJoinChanged();
}

void KelboShape::setDashPattern(const QList<qreal> &pattern)
{
    if (const char *problem = dashPatternProblem(pattern)) {
        qWarning("[FAIL] KelboShape: dash pattern refused: %s", problem);
        return;
    }
    if (pattern == m_dashPattern)
        return;
    m_dashPattern = pattern;
    markNodeDirty();
    Q_EMIT dashPatternChanged();
}

void KelboShape::setDashOffset(qreal offset)
{
    // Negative offsets are accepted, unlike negative widths and dash entries.
    if (!std::isfinite(offset)) {
        qWarning("[FAIL] KelboShape: dash offset is not finite");
        return;
    }
    if (offset == m_dashOffset)
        return;
    m_dashOffset = offset;
    markNodeDirty();
    Q_EMIT dashOffsetChanged();
}

void KelboShape::setFillColor(const QColor &color)
{
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    markColorDirty();
    Q_EMIT fillColorChanged();
}

bool KelboShape::isStrokeVisible() const
{
    return m_strokeWidth > 0 && m_strokeColor.isValid() && m_strokeColor.alpha() > 0;
}

bool KelboShape::isFillVisible() const
{
    return m_fillColor.isValid() && m_fillColor.alpha() > 0 && canFill();
}

void KelboShape::markNodeDirty()
{
    m_nodeDirty = true;
    update();
}

void KelboShape::markColorDirty()
{
    m_colorDirty = true;
    update();
}

void KelboShape::classBegin()
{
    QQuickItem::classBegin();
}

void KelboShape::componentComplete()
{
    QQuickItem::componentComplete();
    markNodeDirty();
}

void KelboShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange || change == ItemAntialiasingHasChanged
        || change == ItemDevicePixelRatioHasChanged)
        markNodeDirty();
    QQuickItem::itemChange(change, value);
}

void KelboShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the node; a new size changes box-based outlines.
    if (newGeometry.size() != oldGeometry.size())
        markNodeDirty();
}

NanoBrush KelboShape::strokeBrush() const
{
    return NanoBrush(m_strokeColor);
}

NanoBrush KelboShape::fillBrush() const
{
    return NanoBrush(m_fillColor);
}

// Touches only the parts that the last full paint drew. A part that has since turned transparent
// keeps its nodes and is given the transparent colour, so it can come back later without
// tessellation.
bool KelboShape::restyle(QSGNode *node)
{
    // A part that was not painted cannot be re-styled into view: paint again.
    if (isStrokeVisible() && !m_paintedStroke)
        return false;
    if (isFillVisible() && !m_paintedFill)
        return false;
    if (m_paintedStroke
        && !NanoPainter::updateStrokeStyle(this, node, kShapePath, strokeBrush()))
        return false;
    if (m_paintedFill && !NanoPainter::updateFillStyle(this, node, kShapePath, fillBrush()))
        return false;
    return true;
}

QSGNode *KelboShape::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    const float scale = NanoPainter::itemDeviceScale(this);
    // An ancestor's zoom calls no setter here, so the scale is compared on every call, and a
    // difference forces the full paint.
    if (!NanoPainter::isSameScale(m_paintedScale, scale))
        m_nodeDirty = true;
    if (oldNode && !m_nodeDirty && !m_colorDirty)
        return oldNode;
    // The old node is deleted here because null is returned in its place. Clearing both flags does
    // no harm: once there is geometry again, oldNode is null, which skips both shortcuts and leads
    // to the full paint.
    if (!hasGeometry()) {
        delete oldNode;
        m_nodeDirty = m_colorDirty = false;
        m_paintedStroke = m_paintedFill = false;
        m_paintedScale = 0.0f;
        return nullptr;
    }
    // Only a colour changed. If restyle() returns false, perhaps after updating the stroke alone,
    // control falls through to the full paint, which handles both parts again and receives the
    // same oldNode.
    if (oldNode && !m_nodeDirty) {
        m_colorDirty = false;
        if (restyle(oldNode))
            return oldNode;
    }
    m_nodeDirty = m_colorDirty = false;
    m_paintedScale = scale;

    NanoPainter painter(this, oldNode, scale);
    painter.beginPath(kShapePath);
    painter.setStrokeWidth(m_strokeWidth);
    painter.setCapStyle(m_lineCap);
    painter.setJoinStyle(m_lineJoin);
    painter.setDashPattern(m_dashPattern);
    painter.setDashOffset(m_dashOffset);
    addGeometry(&painter);
    painter.setStrokeStyle(strokeBrush());
    painter.setFillStyle(fillBrush());
    // The record uses the same tests that choose the calls below, so a later restyle() looks only
    // for parts that were painted. The fill goes first so that the inner half of the stroke lies
    // over it.
    m_paintedFill = isFillVisible();
    m_paintedStroke = isStrokeVisible();
    if (m_paintedFill)
        painter.fill();
    if (m_paintedStroke)
        painter.stroke();
    return painter.paintNode();
}
