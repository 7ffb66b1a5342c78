#include "NanoSoftwareNode.h"

#include "NVGvertex.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGRendererInterface>

#include <algorithm>  // for clamp, min, max
#include <array>
#include <cmath>  // for abs, ceil, hypot, sqrt

namespace {

// A draw's pixels count where the shader's coverage reaches one half: that line is the path's
// outline, with the fringe's outer half outside it.
constexpr float kCoverageEdge = 0.5f;
// Gradient pictures are sampled at most this many pixels a side.
constexpr int kMaxGradientSide = 2048;

// A clip polygon: a triangle cut by up to three lines has at most six corners.
struct Corners
{
    std::array<NVGvertex, 8> at;
    int count = 0;
};

// Keeps the part of `in` where the linear function value(vertex) is not negative.
template<typename Value>
Corners clipped(const Corners &in, Value value)
{
    Corners out;
    for (int i = 0; i < in.count; ++i) {
        const NVGvertex &a = in.at[size_t(i)];
        const NVGvertex &b = in.at[size_t((i + 1) % in.count)];
        const float va = value(a);
        const float vb = value(b);
        if (va >= 0.0f)
            out.at[size_t(out.count++)] = a;
        if ((va < 0.0f) != (vb < 0.0f)) {
            const float t = va / (va - vb);
            out.at[size_t(out.count++)] = NVGvertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                                     a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
        }
    }
    return out;
}

// Adds the part of a triangle the shader covers at least half, turned counter-clockwise so
// that overlapping parts add up under the winding rule instead of cancelling.
void addCovered(QPainterPath &path, const NVGvertex &a, const NVGvertex &b, const NVGvertex &c,
                float uMargin, bool edgeAntiAlias)
{
    Corners corners;
    corners.at[0] = a;
    corners.at[1] = b;
    corners.at[2] = c;
    corners.count = 3;
    if (edgeAntiAlias) {
        corners = clipped(corners, [=](const NVGvertex &v) { return v.u - uMargin; });
        corners = clipped(corners, [=](const NVGvertex &v) { return 1.0f - uMargin - v.u; });
        corners = clipped(corners, [](const NVGvertex &v) { return v.v - kCoverageEdge; });
    }
    if (corners.count < 3)
        return;
    double area = 0.0;
    for (int i = 0; i < corners.count; ++i) {
        const NVGvertex &p = corners.at[size_t(i)];
        const NVGvertex &q = corners.at[size_t((i + 1) % corners.count)];
        area += double(p.x) * q.y - double(q.x) * p.y;
    }
    if (area == 0.0)
        return;  // the joints between strips, and slivers
    const bool reversed = area < 0.0;
    for (int i = 0; i < corners.count; ++i) {
        const NVGvertex &p = corners.at[size_t(reversed ? corners.count - 1 - i : i)];
        if (i == 0)
            path.moveTo(p.x, p.y);
        else
            path.lineTo(p.x, p.y);
    }
    path.closeSubpath();
}

void addGeometry(QPainterPath &path, const QSGGeometry *geometry, float uMargin, bool edgeAA)
{
    const auto *v = static_cast<const NVGvertex *>(geometry->vertexData());
    const int count = geometry->vertexCount();
    if (geometry->drawingMode() == QSGGeometry::DrawTriangleStrip) {
        for (int i = 0; i + 2 < count; ++i)
            addCovered(path, v[i], v[i + 1], v[i + 2], uMargin, edgeAA);
    } else if (geometry->drawingMode() == QSGGeometry::DrawTriangles) {
        const int indexCount = geometry->indexCount();
        if (indexCount > 0) {
            const quint32 *index = geometry->indexDataAsUInt();
            for (int i = 0; i + 2 < indexCount; i += 3) {
                if (index[i] < quint32(count) && index[i + 1] < quint32(count)
                    && index[i + 2] < quint32(count)) {
                    addCovered(path, v[index[i]], v[index[i + 1]], v[index[i + 2]], uMargin,
                               edgeAA);
                }
            }
        } else {
            for (int i = 0; i + 2 < count; i += 3)
                addCovered(path, v[i], v[i + 1], v[i + 2], uMargin, edgeAA);
        }
    }
}

const NanoMaterial *nanoMaterialOf(const QSGNode *node)
{
    if (node->type() != QSGNode::GeometryNodeType)
        return nullptr;
    const QSGMaterial *material = static_cast<const QSGGeometryNode *>(node)->material();
    if (!material || material->type() != NanoMaterial::materialType())
        return nullptr;
    return static_cast<const NanoMaterial *>(material);
}

// The paint transform the shader inverts: from the item to the paint's space.
QTransform toPaintSpace(const NanoMaterial::Uniforms &u)
{
    const float *m = u.paintMatrix;
    return QTransform(m[0], m[1], m[4], m[5], m[8], m[9]);
}

QColor unpremultiplied(const float *rgba)
{
    const float a = std::clamp(rgba[3], 0.0f, 1.0f);
    if (a <= 0.0f)
        return QColor(0, 0, 0, 0);
    return QColor::fromRgbF(std::clamp(rgba[0] / a, 0.0f, 1.0f), std::clamp(rgba[1] / a, 0.0f, 1.0f),
                            std::clamp(rgba[2] / a, 0.0f, 1.0f), a);
}

// Signed distance to a rounded box centred on the origin, as in the shader.
float roundedBoxDistance(QPointF pt, const float *extent, float radius)
{
    const float ex = extent[0] - radius;
    const float ey = extent[1] - radius;
    const float dx = std::abs(float(pt.x())) - ex;
    const float dy = std::abs(float(pt.y())) - ey;
    const float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
    return std::min(std::max(dx, dy), 0.0f) + outside - radius;
}

// The gradient paint over bounds, one sample per pixel of size.
QImage gradientPicture(const NanoMaterial::Uniforms &u, const QRectF &bounds, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    const QTransform paintSpace = toPaintSpace(u);
    const float feather = std::max(u.feather, 1e-4f);
    const double stepX = bounds.width() / size.width();
    const double stepY = bounds.height() / size.height();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QPointF at(bounds.left() + (x + 0.5) * stepX, bounds.top() + (y + 0.5) * stepY);
            const float d = roundedBoxDistance(paintSpace.map(at), u.extent, u.radius);
            const float t = std::clamp((d + feather * 0.5f) / feather, 0.0f, 1.0f);
            float c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = std::clamp(u.innerColor[i] + (u.outerColor[i] - u.innerColor[i]) * t, 0.0f, 1.0f);
            line[x] = qRgba(qRound(c[0] * 255), qRound(c[1] * 255), qRound(c[2] * 255),
                            qRound(c[3] * 255));
        }
    }
    return picture;
}

QPainter::CompositionMode compositionMode(int style)
{
    switch (style) {
    case 1: return QPainter::CompositionMode_SourceIn;
    case 2: return QPainter::CompositionMode_SourceOut;
    case 3: return QPainter::CompositionMode_SourceAtop;
    case 4: return QPainter::CompositionMode_DestinationOver;
    case 5: return QPainter::CompositionMode_DestinationIn;
    case 6: return QPainter::CompositionMode_DestinationOut;
    case 7: return QPainter::CompositionMode_DestinationAtop;
    case 8: return QPainter::CompositionMode_Plus;
    case 9: return QPainter::CompositionMode_Source;
    case 10: return QPainter::CompositionMode_Xor;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

NanoSoftwareNode::NanoSoftwareNode(QQuickWindow *window)
    : m_window(window)
{
}

bool NanoSoftwareNode::isSoftware(const QQuickWindow *window)
{
    return window && window->rendererInterface()
           && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

NanoSoftwareNode *NanoSoftwareNode::find(const QSGNode *root)
{
    if (!root)
        return nullptr;
    for (QSGNode *child = root->firstChild(); child; child = child->nextSibling()) {
        if (child->type() == QSGNode::RenderNodeType) {
            if (auto *node = dynamic_cast<NanoSoftwareNode *>(child))
                return node;
        }
    }
    return nullptr;
}

void NanoSoftwareNode::refresh(QSGNode *root)
{
    if (NanoSoftwareNode *node = find(root)) {
        node->rebuild(root);
        node->markDirty(QSGNode::DirtyMaterial);
    }
}

void NanoSoftwareNode::rebuild(const QSGNode *root)
{
    m_areas.clear();
    m_bounds = QRectF();
    const NanoMaterial *current = nullptr;
    for (const QSGNode *child = root->firstChild(); child; child = child->nextSibling()) {
        const NanoMaterial *material = nanoMaterialOf(child);
        if (!material)
            continue;
        const NanoMaterial::Uniforms &u = material->uniforms();
        if (material != current) {
            // The nodes of one draw share its material and are filled as one area, so that
            // no seam shows where its fan meets its fringe.
            current = material;
            Area area;
            area.path.setFillRule(Qt::WindingFill);
            area.paint = u;
            area.image = material->image();
            area.compositeStyle = material->compositeStyle();
            area.antialiased = u.edgeAA != 0;
            m_areas.append(std::move(area));
        }
        const float edge = std::max(kCoverageEdge, u.strokeThreshold);
        const float uMargin = u.strokeMultiply > 0.0f ? edge / (2.0f * u.strokeMultiply) : 0.5f;
        if (uMargin >= 0.5f)
            continue;  // nothing of it is covered enough to show
        addGeometry(m_areas.last().path, static_cast<const QSGGeometryNode *>(child)->geometry(),
                    uMargin, u.edgeAA != 0);
    }
    for (const Area &area : std::as_const(m_areas))
        m_bounds |= area.path.boundingRect();
    // Room for the anti-aliased edge pixels.
    if (!m_bounds.isEmpty())
        m_bounds.adjust(-1.0, -1.0, 1.0, 1.0);
}

void NanoSoftwareNode::paintArea(QPainter *painter, const Area &area) const
{
    if (area.path.isEmpty())
        return;
    const NanoMaterial::Uniforms &u = area.paint;
    painter->setRenderHint(QPainter::Antialiasing, area.antialiased);
    painter->setCompositionMode(compositionMode(area.compositeStyle));
    if (u.type == 2 && !area.image.isNull()) {
        // The shader samples the picture at paint space / extent, tinted by the inner colour.
        QBrush brush(area.image);
        const QSizeF size = area.image.size();
        brush.setTransform(QTransform::fromScale(u.extent[0] / size.width(),
                                                 u.extent[1] / size.height())
                           * toPaintSpace(u).inverted());
        painter->setOpacity(painter->opacity() * std::clamp(u.innerColor[3], 0.0f, 1.0f));
        painter->fillPath(area.path, brush);
    } else if (u.type == 1) {
        const QRectF bounds = area.path.boundingRect();
        const QRectF device = painter->transform().mapRect(bounds);
        const QSize size(std::clamp(int(std::ceil(device.width())), 1, kMaxGradientSide),
                         std::clamp(int(std::ceil(device.height())), 1, kMaxGradientSide));
        if (area.gradient.size() != size)
            area.gradient = gradientPicture(u, bounds, size);
        QBrush brush(area.gradient);
        brush.setTransform(QTransform::fromScale(bounds.width() / size.width(),
                                                 bounds.height() / size.height())
                           * QTransform::fromTranslate(bounds.left(), bounds.top()));
        painter->fillPath(area.path, brush);
    } else {
        painter->fillPath(area.path, unpremultiplied(u.innerColor));
    }
}

void NanoSoftwareNode::render(const RenderState *state)
{
    if (m_areas.isEmpty() || !m_window)
        return;
    QSGRendererInterface *renderer = m_window->rendererInterface();
    auto *painter = static_cast<QPainter *>(
        renderer->getResource(m_window, QSGRendererInterface::PainterResource));
    if (!painter)
        return;
    const QRegion *clip = state->clipRegion();
    if (clip && !clip->isEmpty())
        painter->setClipRegion(*clip, Qt::ReplaceClip);  // in device space: before the transform
    painter->setTransform(matrix()->toTransform());
    const qreal opacity = inheritedOpacity();
    for (const Area &area : std::as_const(m_areas)) {
        painter->setOpacity(opacity);
        paintArea(painter, area);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}
