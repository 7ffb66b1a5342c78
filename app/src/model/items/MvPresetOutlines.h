#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

// The outlines of the named shapes of the shape palette, each a pure function from a target
// rectangle to an open polygon in the rectangle's coordinates (the first point is not repeated;
// MvPolygonModel::fitToPoints closes it). Most are drawn in a 40 x 40 design box (y down) and
// stretched onto the rectangle about its centre; the parallelogram, right triangle and trapezoid
// are computed from the rectangle. An outline whose points would not all be finite (a rectangle
// that is not finite, or so far out or so large that its coordinates overflow) is empty.
//
// The design tables are built once, thread-safely, on first use and only read afterwards; each
// call copies one and maps the copy in place.
class MvPresetOutlines
{
public:
    MvPresetOutlines() = delete;

    // Side of the square design box of the table outlines.
    static constexpr double DesignSize = 40;

    static QPolygonF arrowOutline(const QRectF &rect);
    static QPolygonF checkOutline(const QRectF &rect);
    // The plus rotated by 45 degrees about the rectangle's centre.
    static QPolygonF crossOutline(const QRectF &rect);
    static QPolygonF directionOutline(const QRectF &rect);
    static QPolygonF doubleArrowOutline(const QRectF &rect);
    static QPolygonF heartOutline(const QRectF &rect);
    static QPolygonF lightningOutline(const QRectF &rect);
    static QPolygonF minusOutline(const QRectF &rect);
    static QPolygonF moonOutline(const QRectF &rect);
    // Slanted by a fifth of the width: leaning right, or left when mirrored.
    static QPolygonF parallelogramOutline(const QRectF &rect, bool mirrored = false);
    static QPolygonF plusOutline(const QRectF &rect);
    // Right angle at the bottom left, or bottom right when mirrored.
    static QPolygonF rightTriangleOutline(const QRectF &rect, bool mirrored = false);
    static QPolygonF roundRectangleOutline(const QRectF &rect);
    static QPolygonF starOutline(const QRectF &rect);
    // Top edge inset by 12 % of the width on each side.
    static QPolygonF trapezoidOutline(const QRectF &rect);

    // Maps points of `designRect` onto `targetRect` about the two centres, negating the offsets
    // from the centre on the flipped axes; empty when a mapped point is not finite.
    static QPolygonF fitOutlineToRect(QPolygonF points, const QRectF &designRect,
                                      const QRectF &targetRect, bool flipX, bool flipY);

    // The palette's shape names ("arrow", "check", ..., "trapezoid").
    static QStringList names();
    // The outline of the named shape (not mirrored); empty for a name outside names().
    static QPolygonF outline(const QString &name, const QRectF &rect);
};
