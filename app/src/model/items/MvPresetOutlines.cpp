/*
 * Turns a shape name and a target rectangle into the polygon to draw there. A lookup by name in
 * builders() picks a function, which either stretches a fixed point table through fitDesign and
 * fitOutlineToRect or computes its corners from the rectangle's edges. Both routes end in
 * finiteOrEmpty, so a caller gets a complete outline or an empty one. The cross is the exception
 * in construction: it takes the finished plus outline and turns it. The same builders() table
 * feeds names() and outline(), which keeps the advertised names and the accepted names identical.
 */
#include "MvPresetOutlines.h"

#include "KelboPolygon.h"

#include <QTransform>

#include <utility>  // for std::move

namespace {

// Design tables: (x, y) in the 40 x 40 design box, in the order the polygon runs.

const QPolygonF &designArrow()
{
    // Runs from the left wing up one side of the shaft, down the other and out to the right wing,
    // ending at the tip (20, 35.9). The order matters, since consecutive points become edges.
    static const QPolygonF table{
        {4.06808511, 19.9319149}, {13.1712236, 19.9319149}, {13.1712236, 3.93191489}, {26.8276384, 3.93191489},
        {26.8276384, 19.9319149}, {35.9319149, 19.9319149}, {19.999431, 35.9319149},
    };
    return table;
}

const QPolygonF &designCheck()
{
    // The points span x 4 to 36 and y 6 to 36, not the full design box. That margin is scaled
    // along with the shape: in an 80 x 80 rectangle at the origin the left end lies at x = 8.
    static const QPolygonF table{
        {14.7730538, 23.7939695}, {4, 18.5564226}, {15.2940725, 33.7060004}, {36, 6},
    };
    return table;
}

const QPolygonF &designDirection()
{
    // A chevron pointing right: the second point is its tip and the fifth is the notch at the same
    // height, which makes the polygon concave.
    static const QPolygonF table{
        {19.6408181, 5}, {34.5908086, 20.0571246}, {19.6408181, 35.1142492}, {6.40207618, 35.1142492},
        {21.3520667, 20.0571246}, {6.40207618, 5},
    };
    return table;
}

const QPolygonF &designDoubleArrow()
{
    // Starts where the shaft meets the left head. The heads have their tips at x 3 and 37, and the
    // shaft lies between y 14.68 and 25.66.
    static const QPolygonF table{
        {14.1714286, 25.6615525}, {14.1714286, 31.3428571}, {3, 20.1710296}, {14.1714286, 9},
        {14.1714286, 14.68053}, {25.8285714, 14.68053}, {25.8285714, 9}, {37, 20.1710296},
        {25.8285714, 31.3428571}, {25.8285714, 25.6615525},
    };
    return table;
}

const QPolygonF &designHeart()
{
    // The curve is stored as sampled points about one unit apart, starting at the notch, running
    // down the left lobe to the bottom tip near (20, 32.6) and back up the right one. The last
    // point lies just beside the first without repeating it, so closing the polygon adds only a
    // tiny edge. Enlarging the shape lengthens the straight pieces and adds no points: at ten
    // times the design size they are about 10 units long.
    static const QPolygonF table{
        {20, 14.9935}, {19.9389, 14.0062}, {19.7542, 13.0248}, {19.445, 12.0668},
        {19.0228, 11.1657}, {18.4889, 10.3202}, {17.8566, 9.5505}, {17.1255, 8.8576},
        {16.3219, 8.267}, {15.4463, 7.7785}, {14.5191, 7.4048}, {13.5633, 7.1527},
        {12.5646, 7.0196}, {11.5628, 7.0117}, {10.584, 7.125}, {9.5977, 7.367},
        {8.6637, 7.7269}, {7.7902, 8.1961}, {6.9766, 8.7738}, {6.2424, 9.446},
        {5.5894, 10.2137}, {5.048, 11.0391}, {4.6052, 11.9424}, {4.2836, 12.8814},
        {4.0794, 13.8688}, {4.001, 14.8708}, {4.0208, 15.8698}, {4.1089, 16.8562},
        {4.2822, 17.8403}, {4.551, 18.8114}, {4.909, 19.7336}, {5.363, 20.6257},
        {5.908, 21.4777}, {6.521, 22.2651}, {7.1915, 22.9915}, {7.9225, 23.6761},
        {8.6891, 24.3347}, {9.4616, 24.9663}, {10.2406, 25.5821}, {11.033, 26.1931},
        {11.8393, 26.8027}, {12.63, 27.3911}, {13.4447, 27.9892}, {14.2563, 28.5781},
        {15.0544, 29.1514}, {15.8759, 29.736}, {16.6875, 30.3088}, {17.5101, 30.8847},
        {18.3401, 31.4614}, {19.1574, 32.0247}, {19.9839, 32.5891}, {20.808, 32.0485},
        {21.6367, 31.4774}, {22.4495, 30.9129}, {23.2681, 30.34}, {24.0926, 29.7583},
        {24.9128, 29.1748}, {25.7101, 28.6023}, {26.5213, 28.014}, {27.3361, 27.4161},
        {28.144, 26.8152}, {28.9346, 26.2178}, {29.7285, 25.6062}, {30.5095, 24.9895},
        {31.2847, 24.3566}, {32.0438, 23.706}, {32.7829, 23.0171}, {33.4571, 22.2908},
        {34.0676, 21.5119}, {34.6175, 20.6596}, {35.076, 19.767}, {35.4382, 18.8439},
        {35.7072, 17.8871}, {35.8852, 16.9003}, {35.9777, 15.8968}, {35.9993, 14.8966},
        {35.9258, 13.9062}, {35.7293, 12.9291}, {35.4087, 11.9762}, {34.9758, 11.0811},
        {34.4321, 10.2426}, {33.7908, 9.4807}, {33.0514, 8.7965}, {32.2405, 8.2153},
        {31.3584, 7.7371}, {30.4257, 7.3745}, {29.4652, 7.1339}, {28.4627, 7.0132},
        {27.4735, 7.0171}, {26.4857, 7.1432}, {25.5042, 7.3971}, {24.5757, 7.768},
        {23.7086, 8.2475}, {22.9022, 8.8346}, {22.1762, 9.5155}, {21.5323, 10.291},
        {21.0006, 11.1233}, {20.5685, 12.0328}, {20.2581, 12.9769}, {20.0675, 13.9562},
        {20.0001, 14.9612},
    };
    return table;
}

const QPolygonF &designLightning()
{
    static const QPolygonF table{
        {33.626098, 4}, {22.6579109, 4}, {15.3080871, 15.2916548}, {18.1978949, 15.2916548},
        {10.7615208, 26.149157}, {13.9279594, 26.149157}, {7, 36}, {21.8360522, 23.2456112},
        {18.9027404, 23.2456112}, {28.9724812, 12.1821779}, {25.8485537, 12.1821779},
    };
    return table;
}

const QPolygonF &designMinus()
{
    // The bar is 6.6 units thick and its thickness follows the rectangle's height: 13.2 in a
    // rectangle 80 high, whatever the width.
    static const QPolygonF table{
        {5, 16.7}, {35, 16.7}, {35, 23.3}, {5, 23.3},
    };
    return table;
}

const QPolygonF &designMoon()
{
    // Follows the inner edge from the lower horn up to the upper horn near (30.2, 4.3), then
    // returns along the outer edge. The two edges are furthest left at x 20.8 and 7.9, which sets
    // the thickness of the crescent.
    static const QPolygonF table{
        {28.1551, 30.7622}, {27.3218, 30.2336}, {26.5072, 29.6428}, {25.74, 29.0037},
        {25.0219, 28.3186}, {24.34, 27.5728}, {23.7129, 26.7838}, {23.1545, 25.9728},
        {22.6411, 25.1054}, {22.1971, 24.2226}, {21.8042, 23.2866}, {21.4814, 22.3414},
        {21.2236, 21.3799}, {21.0291, 20.3991}, {20.9003, 19.4043}, {20.8394, 18.4105},
        {20.8458, 17.4204}, {20.9215, 16.4144}, {21.0664, 15.4181}, {21.2745, 14.4562},
        {21.5545, 13.4877}, {21.8978, 12.5481}, {22.3064, 11.6294}, {22.7741, 10.7443},
        {23.2952, 9.8993}, {23.8782, 9.0812}, {24.5092, 8.3108}, {25.1948, 7.5804},
        {25.9244, 6.9016}, {26.7057, 6.2682}, {27.5162, 5.6974}, {28.3679, 5.1843},
        {29.2697, 4.7235}, {30.1818, 4.3332}, {29.8593, 3.9252}, {28.9349, 3.5449},
        {27.9847, 3.2234}, {27.0261, 2.9662}, {26.0428, 2.7705}, {25.0542, 2.6391},
        {24.0444, 2.5707}, {23.0546, 2.5671}, {22.05, 2.6276}, {21.0529, 2.7521},
        {20.085, 2.9359}, {19.1122, 3.1853}, {18.1567, 3.4967}, {17.239, 3.8619},
        {16.3272, 4.2942}, {15.4587, 4.7767}, {14.6191, 5.3162}, {13.8116, 5.9123},
        {13.0392, 6.5641}, {12.3188, 7.2569}, {11.651, 7.9872}, {11.0241, 8.7672},
        {10.4519, 9.5795}, {9.9261, 10.4357}, {9.4568, 11.322}, {9.0496, 12.2259},
        {8.6926, 13.179}, {8.4073, 14.1219}, {8.1793, 15.0977}, {8.0157, 16.0805},
        {7.9142, 17.0906}, {7.8788, 18.0779}, {7.9073, 19.0864}, {7.9989, 20.0774},
        {8.1531, 21.0597}, {8.3721, 22.0414}, {8.6537, 23.0076}, {8.9885, 23.9331},
        {9.3918, 24.8589}, {9.8442, 25.7388}, {10.3665, 26.6114}, {10.9338, 27.433},
        {11.5491, 28.212}, {12.2182, 28.9554}, {12.9315, 29.6521}, {13.6962, 30.3083},
        {14.4911, 30.9068}, {15.3207, 31.4535}, {16.1948, 31.9536}, {17.0874, 32.3915},
        {18.0086, 32.7725}, {18.9688, 33.0985}, {19.9274, 33.3561}, {20.9072, 33.5528},
        {21.9052, 33.6866}, {22.8926, 33.755}, {23.9502, 33.7599}, {24.888, 33.7019},
        {25.8894, 33.5786}, {26.8678, 33.3942}, {27.8328, 33.1484}, {28.7888, 32.8368},
        {29.7182, 32.4686}, {30.6209, 32.0373}, {29.9973, 31.6708}, {29.077, 31.2598},
        {28.1993, 30.7883},
    };
    return table;
}

const QPolygonF &designPlus()
{
    // The cross is built from this outline as well, so a change to these points alters both
    // shapes.
    static const QPolygonF table{
        {23.3, 5}, {23.3, 16.7}, {35, 16.7}, {35, 23.2999145},
        {23.3, 23.2989145}, {23.3, 35}, {16.7, 35}, {16.7, 23.2989145},
        {5, 23.2999145}, {5, 16.7}, {16.7, 16.7}, {16.7, 5},
    };
    return table;
}

const QPolygonF &designRoundRectangle()
{
    // The corners are part of the table and stretch with it, so there is no fixed radius. A corner
    // takes about 8 units on each axis; in a 400 x 40 rectangle it becomes about 80 wide and 8
    // high.
    static const QPolygonF table{
        {28, 4}, {28.99, 4.06}, {29.97, 4.24}, {30.93, 4.55},
        {31.83, 4.97}, {32.67, 5.51}, {33.44, 6.14}, {34.14, 6.87},
        {34.73, 7.67}, {35.22, 8.55}, {35.59, 9.48}, {35.84, 10.43},
        {35.98, 11.43}, {36, 12.42}, {36, 26.43}, {36, 27.43},
        {35.99, 28.44}, {35.88, 29.42}, {35.63, 30.4}, {35.27, 31.34},
        {34.8, 32.21}, {34.23, 33.02}, {33.55, 33.76}, {32.79, 34.41},
        {31.96, 34.95}, {31.06, 35.39}, {30.12, 35.72}, {29.13, 35.92},
        {28.13, 36}, {12.14, 36}, {11.13, 35.95}, {10.14, 35.78},
        {9.2, 35.5}, {8.28, 35.09}, {7.43, 34.57}, {6.65, 33.95},
        {5.95, 33.24}, {5.34, 32.43}, {4.84, 31.58}, {4.45, 30.66},
        {4.18, 29.69}, {4.03, 28.7}, {4, 27.69}, {4, 12.71},
        {4.01, 11.7}, {4.1, 10.71}, {4.32, 9.74}, {4.67, 8.8},
        {5.12, 7.91}, {6.35, 6.33}, {7.1, 5.68}, {7.93, 5.11},
        {8.82, 4.66}, {9.76, 4.32}, {10.73, 4.1}, {11.73, 4},
    };
    return table;
}

const QPolygonF &designStar()
{
    // Outer tips and inner corners alternate, beginning with the right-hand tip, so moving one
    // point without its neighbours bends a single arm.
    static const QPolygonF table{
        {37, 15.75}, {23.984375, 15.75}, {20, 3}, {16.015625, 15.75},
        {3, 15.75}, {13.5453125, 23.6567708}, {9.375, 37}, {20, 28.5},
        {30.625, 37}, {26.4546875, 23.6567708},
    };
    return table;
}

// Tables are aligned by the centre of this box, (20, 20), and not by their own bounds. A table
// drawn off centre therefore stays off centre in the target.
const QRectF DesignRect(0, 0, MvPresetOutlines::DesignSize, MvPresetOutlines::DesignSize);

// A rectangle near the ends of the double range (or one that is not finite at all) gives
// coordinates that overflow; such an outline is dropped whole rather than handed on with
// infinite points that would poison every later computation on the shape.
QPolygonF finiteOrEmpty(QPolygonF outline)
{
    return KelboPolygon::allFinite(outline) ? outline : QPolygonF();
}

QPolygonF fitDesign(const QPolygonF &table, const QRectF &rect, bool flipY = false)
{
    return MvPresetOutlines::fitOutlineToRect(table, DesignRect, rect, false, flipY);
}

} // namespace

// Takes each point's offset from the design centre, scales it and adds it to the target centre.
// The corner (5, 16.7), fitted from the 40 x 40 box to a rectangle at (100, 0) of 80 x 40, has the
// offset (-15, -3.3) and the factors 2 and 1, and so lands on (110, 16.7).
QPolygonF MvPresetOutlines::fitOutlineToRect(QPolygonF points, const QRectF &designRect,
                                             const QRectF &targetRect, bool flipX, bool flipY)
{
    const QPointF from = designRect.center();
    const QPointF to = targetRect.center();
    // A design box without area would divide by zero: such a call keeps every point on the
    // target's centre.
    const double sx = designRect.width() != 0 ? targetRect.width() / designRect.width() : 0;
    // The axes have separate factors, so proportions are not kept. Each is also guarded
    // separately: a design box with no height flattens only y, while x still scales.
    const double sy = designRect.height() != 0 ? targetRect.height() / designRect.height() : 0;
    for (QPointF &p : points) {
        // Flipping negates the offset before scaling, so the shape stays centred in the target.
        // Flipping just one axis also reverses the direction in which the points run round the
        // shape.
        const double dx = flipX ? from.x() - p.x() : p.x() - from.x();
        const double dy = flipY ? from.y() - p.y() : p.y() - from.y();
        p = QPointF(to.x() + dx * sx, to.y() + dy * sy);
    }
    return finiteOrEmpty(std::move(points));
}

// The arrow's table points down; the palette's arrow points up.
QPolygonF MvPresetOutlines::arrowOutline(const QRectF &rect)
{
    // With the flip, the tip at y 35.9 has the offset -15.9 in place of 15.9 and lands at y 4.1 in
    // a 40 x 40 rectangle at the origin.
    return fitDesign(designArrow(), rect, true);
}

QPolygonF MvPresetOutlines::checkOutline(const QRectF &rect)
{
    return fitDesign(designCheck(), rect);
}

QPolygonF MvPresetOutlines::crossOutline(const QRectF &rect)
{
    const QPointF c = rect.center();
    QTransform turn;
    // QTransform applies the latest call to a point first: the centre moves to the origin, the
    // turn follows, then the centre moves back. Swapping the translations would turn the shape
    // about another point.
    turn.translate(c.x(), c.y());
    turn.rotate(45);
    turn.translate(-c.x(), -c.y());
    // The turn comes after the stretch, so the arms keep their stretched lengths and are not
    // refitted to the rectangle. In a 40 x 40 rectangle at the origin the corner (35, 16.7) moves
    // to about (32.9, 28.3). Turning can overflow by itself, hence a second finite check; an empty
    // plus stays empty.
    return finiteOrEmpty(turn.map(plusOutline(rect)));
}

QPolygonF MvPresetOutlines::directionOutline(const QRectF &rect)
{
    return fitDesign(designDirection(), rect);
}

QPolygonF MvPresetOutlines::doubleArrowOutline(const QRectF &rect)
{
    return fitDesign(designDoubleArrow(), rect);
}

QPolygonF MvPresetOutlines::heartOutline(const QRectF &rect)
{
    return fitDesign(designHeart(), rect);
}

QPolygonF MvPresetOutlines::lightningOutline(const QRectF &rect)
{
    return fitDesign(designLightning(), rect);
}

QPolygonF MvPresetOutlines::minusOutline(const QRectF &rect)
{
    return fitDesign(designMinus(), rect);
}

QPolygonF MvPresetOutlines::moonOutline(const QRectF &rect)
{
    return fitDesign(designMoon(), rect);
}

QPolygonF MvPresetOutlines::parallelogramOutline(const QRectF &rect, bool mirrored)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // For a rectangle 100 wide at the origin the slant is 20, so the top edge runs from 20 to 100
    // and the bottom from 0 to 80; mirrored, the top runs from 0 to 80 and the bottom from 20 to
    // 100. The corners touch the rectangle's edges, without the margin of the table shapes. The
    // two lists also run round the shape in opposite directions.
    const double d = 0.2 * w;
    if (mirrored)
        return finiteOrEmpty({{x, y}, {x + w - d, y}, {x + w, y + h}, {x + d, y + h}});
    return finiteOrEmpty({{x + d, y}, {x, y + h}, {x + w - d, y + h}, {x + w, y}});
}

QPolygonF MvPresetOutlines::plusOutline(const QRectF &rect)
{
    return fitDesign(designPlus(), rect);
}

QPolygonF MvPresetOutlines::rightTriangleOutline(const QRectF &rect, bool mirrored)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // Both variants use three of the rectangle's own corners: the mirrored one leaves out the top
    // left, the other the top right.
    if (mirrored)
        return finiteOrEmpty({{x + w, y}, {x + w, y + h}, {x, y + h}});
    return finiteOrEmpty({{x, y}, {x, y + h}, {x + w, y + h}});
}

QPolygonF MvPresetOutlines::roundRectangleOutline(const QRectF &rect)
{
    return fitDesign(designRoundRectangle(), rect);
}

QPolygonF MvPresetOutlines::starOutline(const QRectF &rect)
{
    return fitDesign(designStar(), rect);
}

QPolygonF MvPresetOutlines::trapezoidOutline(const QRectF &rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // A width of 100 gives an inset of 12, so the top edge runs from 12 to 88 while the bottom
    // keeps the full width.
    const double inset = 0.12 * w;
    return finiteOrEmpty({{x + inset, y}, {x, y + h}, {x + w, y + h}, {x + w - inset, y}});
}

namespace {

using Builder = QPolygonF (*)(const QRectF &);

// The palette's names with their builders, in alphabetical order.
const QList<QPair<QString, Builder>> &builders()
{
    // An entry here is enough to make a shape both listed and buildable. The two functions with a
    // mirrored parameter need a lambda, because a default argument is not part of a function's
    // type and their addresses would not fit Builder. The unary plus turns the lambda into a plain
    // function pointer.
    static const QList<QPair<QString, Builder>> table{
        {QStringLiteral("arrow"), &MvPresetOutlines::arrowOutline},
        {QStringLiteral("check"), &MvPresetOutlines::checkOutline},
        {QStringLiteral("cross"), &MvPresetOutlines::crossOutline},
        {QStringLiteral("direction"), &MvPresetOutlines::directionOutline},
        {QStringLiteral("doubleArrow"), &MvPresetOutlines::doubleArrowOutline},
        {QStringLiteral("heart"), &MvPresetOutlines::heartOutline},
        {QStringLiteral("lightning"), &MvPresetOutlines::lightningOutline},
        {QStringLiteral("minus"), &MvPresetOutlines::minusOutline},
        {QStringLiteral("moon"), &MvPresetOutlines::moonOutline},
        {QStringLiteral("parallelogram"), +[](const QRectF &r) { return MvPresetOutlines::parallelogramOutline(r); }},
        {QStringLiteral("plus"), &MvPresetOutlines::plusOutline},
        {QStringLiteral("rightTriangle"), +[](const QRectF &r) { return MvPresetOutlines::rightTriangleOutline(r); }},
        {QStringLiteral("roundRectangle"), &MvPresetOutlines::roundRectangleOutline},
        {QStringLiteral("star"), &MvPresetOutlines::starOutline},
        {QStringLiteral("trapezoid"), &MvPresetOutlines::trapezoidOutline},
    };
    return table;
}

} // namespace

QStringList MvPresetOutlines::names()
{
    QStringList result;
    // Keeps the table's order, so reordering the entries reorders the list that callers receive.
    for (const auto &entry : builders())
        result.append(entry.first);
    return result;
}

QPolygonF MvPresetOutlines::outline(const QString &name, const QRectF &rect)
{
    for (const auto &[builderName, build] : builders()) {
        // The match is exact and case-sensitive: "Arrow" finds nothing. Since a builder can also
        // return an empty polygon for a rectangle it cannot map, an empty result alone does not
        // prove that the name is unknown.
        if (builderName == name)
            return build(rect);
    }
    return {};
}
