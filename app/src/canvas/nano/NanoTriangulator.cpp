#include "NanoTriangulator.h"

#include <QPainterPath>
#include <QtGui/private/qtriangulator_p.h>

NanoTriangleSet nanoTriangulate(const QPainterPath &path)
{
    NanoTriangleSet result;
    if (path.isEmpty())
        return result;
    const QTriangleSet set = qTriangulate(path, QTransform(), 1, true);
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
