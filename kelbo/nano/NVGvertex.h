#pragma once

// One output vertex: position and the (u, v) coordinate the shader turns into coverage.
// u runs across a stroke (0 left edge, 1 right edge, 0.5 centre line and fill interiors);
// v is 1 inside and 0 at the outer end of a cap's fringe.
struct NVGvertex
{
    float x;
    float y;
    float u;
    float v;
};

static_assert(sizeof(NVGvertex) == 16, "layout of QSGGeometry::defaultAttributes_TexturedPoint2D");
