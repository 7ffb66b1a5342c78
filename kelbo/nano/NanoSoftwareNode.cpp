#include "NanoSoftwareNode.h"

#include "NVGvertex.h"

#include <QPainter>
#include <QtMath>
#include <QQuickWindow>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGRendererInterface>

#include <algorithm>  // for clamp, min, max
#include <array>
#include <cmath>  // for abs, ceil, floor, hypot, sqrt
#include <vector>

namespace {

// A draw's pixels count where the shader's coverage reaches one half: that line is the path's
// outline, with the fringe's outer half outside it.
constexpr float kCoverageEdge = 0.5f;
// Gradient pictures are sampled at most this many pixels a side.
constexpr int kMaxGradientSide = 2048;
// Areas of fewer corners than this are filled whole: one fill of them is cheap.
constexpr int kMinTiledCorners = 512;
// The side of a tile, in item units, and how far beyond it a triangle still counts as reaching
// into it: a pixel at a tile's edge reaches half a pixel beyond it once the tile is rounded to
// whole pixels, which the margin covers down to kMinTiledScale.
constexpr qreal kTileSide = 64.0;
constexpr qreal kTileMargin = 2.0;
constexpr qreal kMinTiledScale = 0.5;

// The covered parts of a draw's triangles, each turned counter-clockwise.
struct Polygons
{
    std::vector<QPointF> corners;
    std::vector<int> ends;  // one past each polygon's last corner
    qreal left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;

    bool isEmpty() const { return ends.empty(); }
    QRectF bounds() const
    {
        return isEmpty() ? QRectF() : QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    void add(const NVGvertex *begin, int count, bool reversed)
    {
        if (isEmpty()) {
            left = right = begin[0].x;
            top = bottom = begin[0].y;
        }
        for (int i = 0; i < count; ++i) {
            const NVGvertex &p = begin[reversed ? count - 1 - i : i];
            corners.emplace_back(p.x, p.y);
            left = std::min(left, qreal(p.x));
            right = std::max(right, qreal(p.x));
            top = std::min(top, qreal(p.y));
            bottom = std::max(bottom, qreal(p.y));
        }
        ends.push_back(int(corners.size()));
    }
    void add(const QPointF *begin, int count, bool reversed)
    {
        if (isEmpty()) {
            left = right = begin[0].x();
            top = bottom = begin[0].y();
        }
        for (int i = 0; i < count; ++i) {
            const QPointF &p = begin[reversed ? count - 1 - i : i];
            corners.push_back(p);
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        ends.push_back(int(corners.size()));
    }
    void addTo(QPainterPath &path, int polygon) const
    {
        const int begin = polygon == 0 ? 0 : ends[size_t(polygon - 1)];
        const int end = ends[size_t(polygon)];
        path.moveTo(corners[size_t(begin)]);
        for (int i = begin + 1; i < end; ++i)
            path.lineTo(corners[size_t(i)]);
        path.closeSubpath();
    }
    QRectF boundsOf(int polygon) const
    {
        const int begin = polygon == 0 ? 0 : ends[size_t(polygon - 1)];
        const int end = ends[size_t(polygon)];
        qreal l = corners[size_t(begin)].x(), r = l, t = corners[size_t(begin)].y(), b = t;
        for (int i = begin + 1; i < end; ++i) {
            l = std::min(l, corners[size_t(i)].x());
            r = std::max(r, corners[size_t(i)].x());
            t = std::min(t, corners[size_t(i)].y());
            b = std::max(b, corners[size_t(i)].y());
        }
        return QRectF(QPointF(l, t), QPointF(r, b));
    }
};

// A clip polygon: a triangle cut by up to three lines has at most six corners.
struct Corners
{
    std::array<NVGvertex, 8> at;
    // The triangle's edges each corner lies on (kEdgeAB, kEdgeBC, kEdgeCA).
    std::array<quint8, 8> edges{};
    int count = 0;
};

constexpr quint8 kEdgeAB = 1;
constexpr quint8 kEdgeBC = 2;
constexpr quint8 kEdgeCA = 4;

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
        if (va >= 0.0f) {
            out.edges[size_t(out.count)] = in.edges[size_t(i)];
            out.at[size_t(out.count++)] = a;
        }
        if ((va < 0.0f) != (vb < 0.0f)) {
            const float t = va / (va - vb);
            out.edges[size_t(out.count)] = in.edges[size_t(i)] & in.edges[size_t((i + 1) % in.count)];
            out.at[size_t(out.count++)] = NVGvertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                                     a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
        }
    }
    return out;
}

// The part of triangle abc the shader covers at least half, with its doubled signed area (0 for
// nothing: the joints between strips, and slivers).
Corners covered(const NVGvertex &a, const NVGvertex &b, const NVGvertex &c, float uMargin,
                bool edgeAntiAlias, double *area)
{
    Corners corners;
    corners.at[0] = a;
    corners.at[1] = b;
    corners.at[2] = c;
    corners.edges[0] = kEdgeAB | kEdgeCA;
    corners.edges[1] = kEdgeAB | kEdgeBC;
    corners.edges[2] = kEdgeBC | kEdgeCA;
    corners.count = 3;
    if (edgeAntiAlias) {
        corners = clipped(corners, [=](const NVGvertex &v) { return v.u - uMargin; });
        corners = clipped(corners, [=](const NVGvertex &v) { return 1.0f - uMargin - v.u; });
        corners = clipped(corners, [](const NVGvertex &v) { return v.v - kCoverageEdge; });
    }
    *area = 0.0;
    if (corners.count < 3)
        return corners;
    for (int i = 0; i < corners.count; ++i) {
        const NVGvertex &p = corners.at[size_t(i)];
        const NVGvertex &q = corners.at[size_t((i + 1) % corners.count)];
        *area += double(p.x) * q.y - double(q.x) * p.y;
    }
    return corners;
}

// Adds the part of a triangle the shader covers at least half, turned counter-clockwise so
// that overlapping parts add up under the winding rule instead of cancelling.
void addCovered(Polygons &polygons, const NVGvertex &a, const NVGvertex &b, const NVGvertex &c,
                float uMargin, bool edgeAntiAlias)
{
    double area = 0.0;
    const Corners corners = covered(a, b, c, uMargin, edgeAntiAlias, &area);
    if (area != 0.0)
        polygons.add(corners.at.data(), corners.count, area < 0.0);
}

// The covered parts of a triangle strip's triangles joined into one polygon per run of
// triangles that turn the same way (every other strip triangle is listed the other way
// round) and meet along their shared edge: the edges inside a run cancel under the winding
// rule anyway, and without them the fill has a fraction of the edges to rasterise. The
// polygon is kept as the corners before and after the open edge, where the next triangle's
// part is spliced in.
class StripJoiner
{
public:
    explicit StripJoiner(Polygons &polygons) : m_polygons(polygons) {}
    ~StripJoiner() { close(); }

    // Triangle number k of the strip, abc in strip order.
    void add(int k, const NVGvertex &a, const NVGvertex &b, const NVGvertex &c, float uMargin,
             bool edgeAntiAlias)
    {
        double area = 0.0;
        const Corners part = covered(a, b, c, uMargin, edgeAntiAlias, &area);
        if (area == 0.0) {
            close();
            return;
        }
        const int turn = ((area > 0.0) != (k % 2 == 1)) ? 1 : -1;
        const int ab = edgeOf(part, kEdgeAB);
        const int bc = edgeOf(part, kEdgeBC);
        const int n = part.count;
        const bool joins = m_open && turn == m_turn && ab >= 0 && bc >= 0
                           && same(part.at[size_t(ab)], m_splice[0])
                           && same(part.at[size_t((ab + 1) % n)], m_splice[1]);
        if (!joins) {
            close();
            if (bc < 0) {
                m_polygons.add(part.at.data(), n, area < 0.0);
                return;
            }
            start(part, bc, turn, area < 0.0);
            return;
        }
        // The corners between the shared edge's ends and this part's open edge bc: round b
        // (after the shared edge, up to bc's start) and round a and c (before the shared edge,
        // back to bc's end).
        const int roundB = (bc - (ab + 1) + n) % n;
        const int roundAC = (ab - (bc + 1) + n) % n;
        std::vector<QPointF> &toB = m_lastIsSpliceStart ? m_head : m_tail;
        std::vector<QPointF> &toAC = m_lastIsSpliceStart ? m_tail : m_head;
        for (int i = 1; i <= roundB; ++i)
            toB.push_back(point(part, ab + 1 + i));
        for (int i = 1; i <= roundAC; ++i)
            toAC.push_back(point(part, ab - i));
        m_lastIsSpliceStart = !m_lastIsSpliceStart;
        m_splice[0] = part.at[size_t(bc)];
        m_splice[1] = part.at[size_t((bc + 1) % n)];
    }

    void close()
    {
        if (!m_open)
            return;
        m_open = false;
        m_corners.clear();
        m_corners.insert(m_corners.end(), m_head.rbegin(), m_head.rend());
        m_corners.insert(m_corners.end(), m_tail.begin(), m_tail.end());
        m_polygons.add(m_corners.data(), int(m_corners.size()), m_reversed);
    }

private:
    static QPointF point(const Corners &part, int i)
    {
        const NVGvertex &v = part.at[size_t(((i % part.count) + part.count) % part.count)];
        return QPointF(v.x, v.y);
    }
    static bool same(const NVGvertex &a, const NVGvertex &b) { return a.x == b.x && a.y == b.y; }

    // The corner where the part's one stretch along the triangle edge starts, or -1.
    static int edgeOf(const Corners &part, quint8 edge)
    {
        int found = -1;
        for (int i = 0; i < part.count; ++i) {
            if (part.edges[size_t(i)] & part.edges[size_t((i + 1) % part.count)] & edge) {
                if (found >= 0)
                    return -1;  // a corner repeated: not worth joining
                found = i;
            }
        }
        return found;
    }

    void start(const Corners &part, int bc, int turn, bool reversed)
    {
        const int n = part.count;
        m_open = true;
        m_turn = turn;
        m_reversed = reversed;
        m_head.clear();
        m_tail.clear();
        // Every corner from bc's end round to its start: the open edge closes the polygon.
        for (int i = 1; i <= n; ++i)
            m_tail.push_back(point(part, bc + i));
        m_lastIsSpliceStart = true;
        m_splice[0] = part.at[size_t(bc)];
        m_splice[1] = part.at[size_t((bc + 1) % n)];
    }

    Polygons &m_polygons;
    std::vector<QPointF> m_head;  // in reverse order
    std::vector<QPointF> m_tail;
    std::vector<QPointF> m_corners;
    std::array<NVGvertex, 2> m_splice{};  // the open edge, as the next triangle lists it
    bool m_open = false;
    bool m_reversed = false;
    bool m_lastIsSpliceStart = true;  // whether the tail ends where the open edge starts
    int m_turn = 0;
};

void addGeometry(Polygons &path, const QSGGeometry *geometry, float uMargin, bool edgeAA)
{
    const auto *v = static_cast<const NVGvertex *>(geometry->vertexData());
    const int count = geometry->vertexCount();
    if (geometry->drawingMode() == QSGGeometry::DrawTriangleStrip) {
        StripJoiner joiner(path);
        for (int i = 0; i + 2 < count; ++i)
            joiner.add(i, v[i], v[i + 1], v[i + 2], uMargin, edgeAA);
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

// The tiles of an area: one holding it whole when it is small, else a grid of kTileSide in item
// coordinates, each tile with every polygon that reaches into it (grown by kTileMargin), those
// whose first corner lies in it first.
template<typename Tile>
QList<Tile> cutIntoTiles(const Polygons &polygons)
{
    QList<Tile> tiles;
    if (polygons.isEmpty())
        return tiles;
    const int count = int(polygons.ends.size());
    const auto column = [](qreal x) { return int(std::floor(x / kTileSide)); };
    const int left = column(polygons.left);
    const int top = column(polygons.top);
    const int columns = column(polygons.right) - left + 1;
    const int rows = column(polygons.bottom) - top + 1;
    if (int(polygons.corners.size()) < kMinTiledCorners || qint64(columns) * rows <= 1
        || qint64(columns) * rows > count) {
        Tile whole;
        whole.path.setFillRule(Qt::WindingFill);
        whole.path.reserve(int(polygons.corners.size() + polygons.ends.size()));
        for (int i = 0; i < count; ++i)
            polygons.addTo(whole.path, i);
        whole.ownElements = whole.path.elementCount();
        tiles.append(std::move(whole));
        return tiles;
    }
    std::vector<QPainterPath> paths(size_t(columns) * size_t(rows));
    const auto at = [&](int x, int y) -> QPainterPath & {
        return paths[size_t(y - top) * size_t(columns) + size_t(x - left)];
    };
    std::vector<int> own(paths.size(), 0);
    for (int i = 0; i < count; ++i) {
        const QPointF &first = polygons.corners[size_t(i == 0 ? 0 : polygons.ends[size_t(i - 1)])];
        polygons.addTo(at(column(first.x()), column(first.y())), i);
    }
    for (size_t t = 0; t < paths.size(); ++t)
        own[t] = paths[t].elementCount();
    for (int i = 0; i < count; ++i) {
        const QPointF &first = polygons.corners[size_t(i == 0 ? 0 : polygons.ends[size_t(i - 1)])];
        const int homeX = column(first.x());
        const int homeY = column(first.y());
        const QRectF reach = polygons.boundsOf(i).adjusted(-kTileMargin, -kTileMargin, kTileMargin,
                                                           kTileMargin);
        const int x0 = std::max(left, column(reach.left()));
        const int x1 = std::min(left + columns - 1, column(reach.right()));
        const int y0 = std::max(top, column(reach.top()));
        const int y1 = std::min(top + rows - 1, column(reach.bottom()));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (x != homeX || y != homeY)
                    polygons.addTo(at(x, y), i);
            }
        }
    }
    for (int y = top; y < top + rows; ++y) {
        for (int x = left; x < left + columns; ++x) {
            QPainterPath &path = at(x, y);
            if (path.isEmpty())
                continue;
            Tile tile;
            tile.rect = QRectF(x * kTileSide, y * kTileSide, kTileSide, kTileSide);
            tile.path = std::move(path);
            tile.path.setFillRule(Qt::WindingFill);
            tile.ownElements = own[size_t(y - top) * size_t(columns) + size_t(x - left)];
            tiles.append(std::move(tile));
        }
    }
    return tiles;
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
    Polygons polygons;
    const auto finishArea = [&] {
        if (m_areas.isEmpty())
            return;
        Area &area = m_areas.last();
        area.bounds = polygons.bounds();
        area.tiles = cutIntoTiles<Tile>(polygons);
        polygons = Polygons();
    };
    for (const QSGNode *child = root->firstChild(); child; child = child->nextSibling()) {
        const NanoMaterial *material = nanoMaterialOf(child);
        if (!material)
            continue;
        const NanoMaterial::Uniforms &u = material->uniforms();
        if (material != current) {
            // The nodes of one draw share its material and are filled as one area, so that
            // no seam shows where its fan meets its fringe.
            finishArea();
            current = material;
            Area area;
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
        addGeometry(polygons, static_cast<const QSGGeometryNode *>(child)->geometry(), uMargin,
                    u.edgeAA != 0);
    }
    finishArea();
    for (const Area &area : std::as_const(m_areas))
        m_bounds |= area.bounds;
    // Room for the anti-aliased edge pixels.
    if (!m_bounds.isEmpty())
        m_bounds.adjust(-1.0, -1.0, 1.0, 1.0);
}

const QPainterPath &NanoSoftwareNode::wholePath(const Area &area)
{
    if (area.tiles.size() == 1)
        return area.tiles.first().path;
    if (area.whole.isEmpty()) {
        // Each triangle once: the elements a tile holds first.
        area.whole.setFillRule(Qt::WindingFill);
        for (const Tile &tile : area.tiles) {
            for (int i = 0; i < tile.ownElements; ++i) {
                const QPainterPath::Element e = tile.path.elementAt(i);
                if (e.isMoveTo())
                    area.whole.moveTo(e.x, e.y);
                else
                    area.whole.lineTo(e.x, e.y);
            }
        }
    }
    return area.whole;
}

bool NanoSoftwareNode::suitsTiles(const QTransform &transform)
{
    // Tiles are cut along whole pixels: the painter must keep item axes on pixel axes, and
    // not shrink a tile so far that the margin no longer covers a pixel.
    return transform.type() <= QTransform::TxScale && std::abs(transform.m11()) >= kMinTiledScale
           && std::abs(transform.m22()) >= kMinTiledScale;
}

void NanoSoftwareNode::paintArea(QPainter *painter, const Area &area) const
{
    if (area.tiles.isEmpty())
        return;
    const NanoMaterial::Uniforms &u = area.paint;
    painter->setRenderHint(QPainter::Antialiasing, area.antialiased);
    painter->setCompositionMode(compositionMode(area.compositeStyle));
    QBrush brush;
    if (u.type == 2 && !area.image.isNull()) {
        // The shader samples the picture at paint space / extent, tinted by the inner colour.
        brush = QBrush(area.image);
        const QSizeF size = area.image.size();
        brush.setTransform(QTransform::fromScale(u.extent[0] / size.width(),
                                                 u.extent[1] / size.height())
                           * toPaintSpace(u).inverted());
        painter->setOpacity(painter->opacity() * std::clamp(u.innerColor[3], 0.0f, 1.0f));
    } else if (u.type == 1) {
        const QRectF &bounds = area.bounds;
        const QRectF device = painter->transform().mapRect(bounds);
        const QSize size(std::clamp(int(std::ceil(device.width())), 1, kMaxGradientSide),
                         std::clamp(int(std::ceil(device.height())), 1, kMaxGradientSide));
        if (area.gradient.size() != size)
            area.gradient = gradientPicture(u, bounds, size);
        brush = QBrush(area.gradient);
        brush.setTransform(QTransform::fromScale(bounds.width() / size.width(),
                                                 bounds.height() / size.height())
                           * QTransform::fromTranslate(bounds.left(), bounds.top()));
    } else {
        brush = QBrush(unpremultiplied(u.innerColor));
    }

    const QTransform world = painter->transform();
    const QTransform device = painter->deviceTransform();
    if (area.tiles.size() == 1 || !suitsTiles(device)) {
        painter->fillPath(wholePath(area), brush);
        return;
    }
    // Each tile's pixels, between its edges rounded to whole device pixels: the tiles share
    // their edges, so every pixel is filled once, by the tile that holds all that reaches it.
    const qreal ratio = painter->device()->devicePixelRatio();
    QRect visible(0, 0, qCeil(painter->device()->width() * ratio),
                  qCeil(painter->device()->height() * ratio));
    if (painter->hasClipping())
        visible &= device.mapRect(painter->clipBoundingRect()).toAlignedRect();
    for (const Tile &tile : area.tiles) {
        const QRectF mapped = device.mapRect(tile.rect);
        const QRect pixels(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                           QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
        if (!pixels.intersects(visible))
            continue;
        painter->save();
        painter->resetTransform();
        painter->setClipRect(QRectF(pixels.left() / ratio, pixels.top() / ratio,
                                    pixels.width() / ratio, pixels.height() / ratio),
                             Qt::IntersectClip);
        painter->setTransform(world);
        painter->fillPath(tile.path, brush);
        painter->restore();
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
    paint(painter, inheritedOpacity());
}

void NanoSoftwareNode::paint(QPainter *painter, qreal opacity) const
{
    for (const Area &area : std::as_const(m_areas)) {
        painter->setOpacity(opacity);
        paintArea(painter, area);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}
