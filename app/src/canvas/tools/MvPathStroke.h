#pragma once

#include <QPointF>
#include <QPointer>         // for the view, which the canvas may delete under a stroke
#include <QPolygonF>
#include <QVarLengthArray>  // for the recent points, kept in place

#include "MvPathShape.h"

// One contact's freehand stroke while the pen draws it: the last kept points (canvas
// coordinates) with the index each has in the view's polygon, and the view the stroke is drawn
// into. The smoothing itself lives here as plain geometry, so it can be run on any point list.
//
// How a stroke grows (extend): a point closer than MinStep to the last kept point is dropped;
// through the last three kept points t, u, r runs a quadratic curve (u at the parameter given by
// the chord lengths), sampled once for every full SampleStep units of each half's chord; the
// samples between t and u blend from the curve drawn before into the new one. Because the new
// curve changes the samples after t, each step hands back the tail of the polygon to replace,
// starting at t's index, and never the whole polygon.
struct MvPathStroke
{
    // Kept points closer than this (canvas units) to the last kept point are dropped.
    static constexpr qreal MinStep = 1.5;
    // One sample for every full SampleStep units of a curve half's chord.
    static constexpr qreal SampleStep = 5.0;
    // Three points whose cross product is at most this count as collinear: no curve.
    static constexpr qreal CollinearEpsilon = 1e-12;

    // For each recent point, its index in the view's polygon.
    QVarLengthArray<int, 4> recentIndices;
    // The last kept points, at most 4, canvas coordinates.
    QVarLengthArray<QPointF, 4> recentPoints;
    // The staged view; null until the first point is drawn, or when the canvas dropped it.
    QPointer<MvPathShape> view;
    // Relax the stroke when its contact ends (mouse strokes not taken by a drawing tool).
    bool straighten = false;
    // The polygon's count right after the last simplification while drawing (0 before any): the
    // points before it have been simplified. A stroke left at the bound or above waits for new
    // points before the next attempt, which takes only those.
    int simplifiedCount = 0;

    // Runs the filter and, for `smooth`, the curve fitting over `input` (canvas coordinates) for
    // a view whose polygon holds `base` points. `out` receives the points to hand to the view
    // (canvas coordinates). The answer is the polygon index from which `out` replaces the
    // view's points up to `base`, or -1 when `out` is appended. Without `smooth` the kept points
    // are taken as they are (a drawing tool's constrained points).
    // Cost: O(input + samples), no allocation beyond `out`'s growth.
    int extend(const QPolygonF &input, bool smooth, int base, QPolygonF &out);

    // Forgets the recent points and takes the last (up to) 4 points of `polygon` (canvas
    // coordinates), which are the view's polygon points from index `count - polygon.size()`,
    // with `count` the view's point count.
    void seed(const QPolygonF &polygon, int count);

    // The control point of the quadratic Bezier curve from p0 to p2 that passes through p1 at
    // the parameter s (0 < s < 1).
    static QPointF controlPoint(const QPointF &p0, const QPointF &p1, const QPointF &p2, qreal s);
    // The point of the quadratic Bezier curve (p0, c, p2) at parameter x.
    static QPointF curvePoint(const QPointF &p0, const QPointF &c, const QPointF &p2, qreal x);
    // Appends the samples of the curve (p0, c, p2) over the arc from `from` to `from + length`
    // out of `total`: with m = floor(length / SampleStep), the m - 1 points at the parameters
    // (from + length / m * i) / total for i = 1 .. m - 1; none when m < 2. Returns the count.
    static int appendSamples(QPolygonF &out, const QPointF &p0, const QPointF &c,
                             const QPointF &p2, qreal from, qreal length, qreal total);
};
