#include "NanoTriangulator.h"

#include <QPainterPath>
#include <QtGui/private/qtriangulator_p.h>

namespace {

// Qt's triangulator snaps to a 1/32 grid in 32-bit integers and multiplies coordinate
// differences in 64 bits, so beyond about 6.7e7 units it overflows: it crashes or allocates
// without bound. Well inside that it still fails on some long, thin shapes: a cusp a million
// units long crashes it, the same path at a twentieth of the size does not. The tessellator
// accepts far larger coordinates, so the part of a path outside this square is cut away before
// triangulating: it is 32768 device pixels from the item's origin, beyond any screen. (Scaling
// such a path down instead would snap the small holes near the origin away.)
constexpr qreal kReach = 1 << 15;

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
    const QTriangleSet set = qTriangulate(reachable, QTransform(), 1, true);
    result.vertices = set.vertices;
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
