#include "NanoTriangulator.h"

#include <QPainterPath>
#include <QtGui/private/qtriangulator_p.h>

namespace {

// Qt's triangulator snaps to a 1/32 grid in 32-bit integers and multiplies coordinate
// differences in 64 bits, so beyond about 6.7e7 units it overflows: it crashes or allocates
// without bound. The tessellator accepts far larger coordinates, and no view is ever that
// large, so the part of a path outside this square is cut away before triangulating.
constexpr qreal kReach = 1 << 24;

// Well inside that range it still fails on some long, thin shapes: a path a million units
// across with a sharp cusp crashes it, the same path at a twentieth of the size does not. A
// path wider or taller than this is triangulated at a smaller scale and its vertices scaled
// back; the grid it snaps to grows with it, which no screen can show at that size.
constexpr qreal kSafeExtent = 1 << 15;

QPainterPath withinReach(const QPainterPath &path)
{
    const QRectF reach(-kReach, -kReach, 2 * kReach, 2 * kReach);
    if (reach.contains(path.controlPointRect()))
        return path;
    QPainterPath square;
    square.addRect(reach);
    return path.intersected(square);
}

}  // namespace

NanoTriangleSet nanoTriangulate(const QPainterPath &path)
{
    NanoTriangleSet result;
    if (path.isEmpty())
        return result;
    const QPainterPath reachable = withinReach(path);
    if (reachable.isEmpty())
        return result;
    const QRectF bounds = reachable.controlPointRect();
    const qreal extent = qMax(bounds.width(), bounds.height());
    const qreal shrink = extent > kSafeExtent ? kSafeExtent / extent : 1.0;
    const QTriangleSet set = qTriangulate(reachable, QTransform::fromScale(shrink, shrink), 1, true);
    result.vertices = set.vertices;
    if (shrink != 1.0) {
        for (qreal &v : result.vertices)
            v /= shrink;
    }
    const int count = set.indices.size();
    result.indices.resize(count);
    if (set.indices.type() == QVertexIndexVector::UnsignedInt) {
        const auto *src = static_cast<const quint32 *>(set.indices.data());
        std::copy(src, src + count, result.indices.begin());
    } else {
        const auto *src = static_cast<const quint16 *>(set.indices.data());
        std::copy(src, src + count, result.indices.begin());
    }
    return result;
}
