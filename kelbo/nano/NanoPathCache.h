#pragma once

#include "NVGvertex.h"
#include "NanoBuffer.h"

#include <cstdint>  // for uint8_t

// A flattened point with the join data computed for it.
struct NanoPoint
{
    enum Flag : uint8_t {
        Corner = 0x01,
        LeftTurn = 0x02,
        Bevel = 0x04,
        InnerBevel = 0x08,
    };

    float x, y;
    float dx, dy;    // unit direction to the next point
    float len;       // distance to the next point
    float dmx, dmy;  // extrusion vector of the join at this point
    uint8_t flags;
};

static_assert(sizeof(NanoPoint) == 32);

// One flattened sub-path and, after expansion, its vertices in the cache's vertex buffer.
struct NanoPath
{
    enum Winding { Solid = 1, Hole = 2 };  // solid runs counter-clockwise, a hole clockwise

    int first;       // index of the first point in the cache
    int count;
    uint8_t closed;
    int nbevel;
    NVGvertex *fill;
    int nfill;
    NVGvertex *stroke;
    int nstroke;
    int winding;
    int convex;
};

// Points, paths and vertices of the path being drawn; arrays are kept across paths and frames.
struct NanoPathCache
{
    NanoBuffer<NanoPoint> points{128};
    NanoBuffer<NanoPath> paths{16};
    NanoBuffer<NVGvertex> verts{256};
    int dashed = 0;  // set when this cache was produced by dashing
};
