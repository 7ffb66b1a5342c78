// Random drawing through the painter in recording mode: paths (polygons, Qt painter paths,
// holes), transforms, dashes and brushes, filled and stroked. Concave and holed fills take the
// triangulator route, so coordinates anywhere in the tessellator's range reach it.
#include "FuzzInput.h"
#include "NanoBrush.h"
#include "NanoPainter.h"

#include <QColor>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Bounds one run together with the empty-input check in the main loop: whichever limit is met
// first ends the drawing, so a long input costs at most 120 steps.
constexpr int MaxOperations = 120;
constexpr int MaxPolygonPoints = 64;

QPointF point(FuzzInput &in)
{
    // A braced list is evaluated left to right, so x is taken from the input before y.
    return {in.number<double>(), in.number<double>()};
}

// The wanted count is read first, but the loop also stops when the input runs out. The result may
// therefore hold fewer points than asked for, down to none, one or two, which enclose no area.
QPolygonF polygon(FuzzInput &in)
{
    QPolygonF result;
    const int count = in.pick(0, MaxPolygonPoints);
    for (int i = 0; i < count && !in.empty(); ++i)
        result.append(point(in));
    return result;
}

// Builds up to 16 elements in random order. A line or curve may come before the first moveTo, in
// which case Qt starts the path at the origin, and closeSubpath may hit an empty path.
QPainterPath painterPath(FuzzInput &in)
{
    QPainterPath path;
    path.setFillRule(in.flag() ? Qt::WindingFill : Qt::OddEvenFill);
    const int count = in.pick(0, 16);
    for (int i = 0; i < count && !in.empty(); ++i) {
        switch (in.pick(0, 5)) {
        case 0: path.moveTo(point(in)); break;
        case 1: path.lineTo(point(in)); break;
        case 2: path.cubicTo(point(in), point(in), point(in)); break;
        case 3: path.quadTo(point(in), point(in)); break;
        case 4: path.addEllipse(point(in), in.number<double>(), in.number<double>()); break;
        case 5: path.closeSubpath(); break;
        }
    }
    return path;
}

QColor color(FuzzInput &in)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would drop, so
    // translucent colours are drawn too.
    return QColor::fromRgba(in.provider().ConsumeIntegral<QRgb>());
}

NanoBrush brush(FuzzInput &in)
{
    switch (in.pick(0, 3)) {
    case 0:
        return NanoBrush::linearGradient(color(in), color(in), point(in), point(in));
    case 1:
        // The two points become the top left and bottom right corners as they come, so width and
        // height can be negative.
        return NanoBrush::boxGradient(color(in), color(in), QRectF(point(in), point(in)),
                                      in.number<double>(), in.number<double>());
    case 2:
        return NanoBrush::radialGradient(color(in), color(in), point(in), in.number<double>(),
                                         in.number<double>());
    default:
        return NanoBrush(color(in));
    }
}

// Needs no check for the end of the input, since at most 8 lengths are read. Empty lists and odd
// counts occur as well as even ones.
QList<qreal> dashPattern(FuzzInput &in)
{
    QList<qreal> pattern;
    const int count = in.pick(0, 8);
    for (int i = 0; i < count; ++i)
        pattern.append(in.number<double>());
    return pattern;
}

void transform(NanoPainter &p, FuzzInput &in)
{
    switch (in.pick(0, 8)) {
    case 0: p.preTranslate(in.number<double>(), in.number<double>()); break;
    case 1: p.preScale(in.number<double>(), in.number<double>()); break;
    case 2: p.preRotate(in.number<double>()); break;
    case 3: p.preSkewX(in.number<double>()); break;
    case 4: p.postShear(in.number<double>(), in.number<double>()); break;
    case 5: p.postScale(in.number<double>(), in.number<double>()); break;
    case 6: p.postRotate(in.number<double>()); break;
    case 7: p.resetTransform(); break;
    case 8:
        // The six-value constructor makes an affine matrix, and nothing here keeps it invertible.
        p.setTransform(QTransform(in.number<double>(), in.number<double>(), in.number<double>(),
                                  in.number<double>(), in.number<double>(), in.number<double>()));
        break;
    }
}

// Adds one piece to the current path. beginPath is just one of the 14 choices, so pieces may
// arrive before it, and a path can go on growing after it has been filled or stroked.
void build(NanoPainter &p, FuzzInput &in)
{
    switch (in.pick(0, 13)) {
    case 0: p.beginPath(QStringLiteral("fuzz")); break;
    case 1: p.moveTo(point(in)); break;
    case 2: p.lineTo(point(in)); break;
    case 3: p.quadTo(point(in), point(in)); break;
    case 4: p.bezierTo(point(in), point(in), point(in)); break;
    case 5:
        p.arcTo(in.number<double>(), in.number<double>(), in.number<double>(),
                in.number<double>(), in.number<double>());
        break;
    case 6:
        p.addArc(in.number<double>(), in.number<double>(), in.number<double>(),
                 in.number<double>(), in.number<double>(), in.flag());
        break;
    case 7:
        p.addRoundedRect(in.number<double>(), in.number<double>(), in.number<double>(),
                         in.number<double>(), in.number<double>(), in.number<double>(),
                         in.number<double>(), in.number<double>());
        break;
    case 8: p.addEllipse(point(in), in.number<double>(), in.number<double>()); break;
    case 9: p.addRect(QRectF(point(in), point(in))); break;
    case 10: p.addPolygon(polygon(in)); break;
    case 11: p.addPath(painterPath(in)); break;
    case 12: p.closeSubpath(); break;
    case 13: p.asInverted(); break;
    }
}

void style(NanoPainter &p, FuzzInput &in)
{
    switch (in.pick(0, 8)) {
    case 0: p.setCapStyle(in.flag() ? Qt::RoundCap : Qt::SquareCap); break;
    case 1: p.setJoinStyle(in.flag() ? Qt::RoundJoin : Qt::BevelJoin); break;
    case 2: p.setMiterLimit(in.number<double>()); break;
    case 3: p.setStrokeWidth(in.number<double>()); break;
    case 4: p.setDashPattern(dashPattern(in)); break;
    case 5: p.setDashOffset(in.number<double>()); break;
    case 6: p.setStrokeStyle(brush(in)); break;
    case 7: p.setFillStyle(brush(in)); break;
    // Passes twelve styles from 0 to 11, and -1 as a negative value.
    case 8: p.setCompositeStyle(in.pick(-1, 11)); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // Halving a whole number from 1 to 8 gives steps of 0.5 between 0.5 and 4.0; a pick of 3 gives
    // 1.5. The value is read before the loop and holds for the whole input.
    NanoPainter painter(nullptr, float(in.pick(1, 8)) / 2.0f);
    for (int op = 0; op < MaxOperations && !in.empty(); ++op) {
        switch (in.pick(0, 5)) {
        case 0: transform(painter, in); break;
        case 1: style(painter, in); break;
        case 2: painter.fill(); break;
        case 3: painter.stroke(); break;
        // Takes both 4 and 5, so path building gets two of the six picks and fills and strokes
        // find more geometry to work on.
        default: build(painter, in); break;
        }
    }
    return 0;
}
