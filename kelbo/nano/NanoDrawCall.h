#pragma once

#include "NVGvertex.h"
#include "NanoPaint.h"
#include "NanoTriangulator.h"

#include <QImage>
#include <QList>
#include <QString>

#include <vector>  // for vector

// One part of a recorded draw: a joined triangle strip, or a triangle set from the triangulator.
struct NanoDrawPart
{
    enum Kind { Triangles, TriangleStrip };

    Kind kind = TriangleStrip;
    std::vector<NVGvertex> strip;
    NanoTriangleSet triangles;
};

// A fill or a stroke recorded on the GUI thread and turned into nodes at synchronisation.
struct NanoDrawCall
{
    QString name;  // path name + "_fill" or "_stroke"
    int compositeStyle = 0;
    NanoPaint paint;  // as the tessellator passed it
    QImage image;     // the brush's pattern image
    float fringe = 1.0f;
    float strokeWidth = 1.0f;  // equal to the fringe for fills
    float strokeThreshold = -1.0f;
    QList<NanoDrawPart> parts;
};
