// Target rectangles from anywhere (documents, imported slides) through every preset outline and
// the fitting it uses, and through the polygon's own outline builders (line, rectangle, oval,
// regular polygon). An outline is either empty or made of finite points only.
#include "FuzzInput.h"
#include "KelboPolygon.h"
#include "MvPresetOutlines.h"

namespace {

QRectF rect(FuzzInput &in)
{
    return QRectF(in.number<double>(), in.number<double>(), in.number<double>(),
                  in.number<double>());
}

void requireFinite(const QPolygonF &outline, const char *what)
{
    for (const QPointF &p : outline)
        FuzzInput::require(std::isfinite(p.x()) && std::isfinite(p.y()), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QRectF target = rect(in);
    for (const QString &name : MvPresetOutlines::names())
        requireFinite(MvPresetOutlines::outline(name, target), "outline point not finite");
    requireFinite(MvPresetOutlines::parallelogramOutline(target, true), "mirrored parallelogram");
    requireFinite(MvPresetOutlines::rightTriangleOutline(target, true), "mirrored right triangle");

    QPolygonF points;
    for (int i = in.pick(0, 8); i > 0; --i)
        points.append(QPointF(in.number<double>(), in.number<double>()));
    const QRectF design = rect(in);
    requireFinite(MvPresetOutlines::fitOutlineToRect(points, design, target, in.flag(), in.flag()),
                  "fitted point not finite");

    // Read after the rest, so that the stored seeds keep their meaning above.
    requireFinite(KelboPolygon::polygonFromRect(target), "rectangle point not finite");
    const int count = in.pick(-1, 80);
    requireFinite(KelboPolygon::polygonFromOval(target, count), "oval point not finite");
    requireFinite(KelboPolygon::polygonFromRegular(target, count), "regular polygon point not finite");
    const QPointF a(in.number<double>(), in.number<double>());
    const QPointF b(in.number<double>(), in.number<double>());
    requireFinite(KelboPolygon::polygonFromLine(a, b, in.number<double>()), "line outline point not finite");
    return 0;
}
