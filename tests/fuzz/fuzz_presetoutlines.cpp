// Target rectangles from anywhere (documents, imported slides) through every preset outline and
// the fitting it uses. An outline is either empty or made of finite points only.
#include "FuzzInput.h"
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
    return 0;
}
