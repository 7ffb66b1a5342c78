#pragma once

#include <QList>
#include <QtGlobal>

class QPainterPath;

// Triangles of a polygon: x, y pairs and three 32-bit indices per triangle.
struct NanoTriangleSet
{
    QList<qreal> vertices;
    QList<quint32> indices;
};

// The one place that uses Qt's private triangulator (odd-even fill, identity transform, level
// of detail 1). Vertices come back snapped to a 1/32 grid; curves are flattened by Qt. Parts of
// the path more than 2^24 units from the origin are cut away (the triangulator's integers would
// overflow there).
NanoTriangleSet nanoTriangulate(const QPainterPath &path);
