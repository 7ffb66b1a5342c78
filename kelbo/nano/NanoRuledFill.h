#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>

// What a fill under a fill rule needs from a tessellator command buffer (points already
// transformed): the area as a QPainterPath carrying that rule, for the triangulator, and the
// area's outline for the anti-aliasing fringe.
//
// The fringe must follow the area's boundary only. Sub-paths that overlap (two rectangles
// under the nonzero rule, a letter's strokes) have edges inside the area, and a contour whose
// filled side lies outside it (the inner circle of a ring, the counter of a letter "o", drawn
// either way round) must have its fringe on its other side. So a fill of several contours, or
// of one that crosses itself, gets its fringe from the simplified outline (contours that never
// cross), each marked solid or hole by which of its sides is filled.
//
// The sides are found from the winding number of two points just either side of a contour's
// longest edge, over all contours. That costs contours x points, so the work is capped
// (untrusted drawings can hold many thousands of sub-paths): contours past the cap stay solid,
// which only puts their fringe on the wrong side.
struct NanoRuledFill
{
    QPainterPath area;
    int contours = 0;
    // No contour turns round more than once. A pentagram passes the tessellator's convexity
    // test, yet a fan of it covers what the rule leaves open.
    bool fanSafe = true;
    // Whether the buffer carried winding commands (hole marks), which the rule replaces.
    bool hadWindings = false;

    // Non-crossing closed contours and their windings (NanoPath::Solid or NanoPath::Hole).
    struct Outline
    {
        QList<QPolygonF> contours;
        QList<int> windings;
    };

    // Edge tests one outline may spend on finding sides.
    static constexpr qint64 kMaxSideWork = 4'000'000;

    static NanoRuledFill analyse(const float *commands, int count, Qt::FillRule rule);
    // Whether the fringe of this fill must come from outline() rather than from the commands.
    bool needsOutline() const { return contours > 1 || !fanSafe || hadWindings; }
    Outline outline() const;
};
