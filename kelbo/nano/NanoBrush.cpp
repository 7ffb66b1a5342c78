/*
 * Builds the paint records behind colours, gradients and image patterns. A solid colour is a
 * gradient with equal ends, and the three gradients share one form: a box given by centre and half
 * size, a corner radius and a feather width. Each constructor allocates the paint record and both
 * moves work by swapping, so m_paint is not null and paint() can dereference it unchecked.
 */
#include "NanoBrush.h"

#include <cmath>  // for sqrt, cos, sin

namespace {

// Writes four floats, red to alpha, without multiplying the colour by its alpha.
void setColor(float *dst, const QColor &color)
{
    dst[0] = float(color.redF());
    dst[1] = float(color.greenF());
    dst[2] = float(color.blueF());
    dst[3] = float(color.alphaF());
}

NanoPaint gradientPaint(const QColor &inner, const QColor &outer)
{
    NanoPaint paint;
    setColor(paint.innerColor, inner);
    setColor(paint.outerColor, outer);
    return paint;
}

// Registers the type name once, so that brushes travel through QVariant to QML and back.
const int kNanoBrushTypeId = qRegisterMetaType<NanoBrush>("NanoBrush");

} // namespace

NanoBrush::NanoBrush()
    : NanoBrush(QColor(Qt::transparent))
{
}

NanoBrush::NanoBrush(const QColor &color)
    : m_paint(std::make_unique<NanoPaint>(gradientPaint(color, color)))
{
}

NanoBrush::NanoBrush(Qt::GlobalColor color)
    : NanoBrush(QColor(color))
{
}

NanoBrush::NanoBrush(const NanoPaint &paint, const QImage &image)
    : m_paint(std::make_unique<NanoPaint>(paint))
    , m_image(image)
{
}

NanoBrush::NanoBrush(const NanoBrush &other)
    : m_paint(std::make_unique<NanoPaint>(other.paint()))
    , m_image(other.m_image)
{
}

// A moved-from brush keeps a valid (transparent) paint so that it stays usable.
NanoBrush::NanoBrush(NanoBrush &&other) noexcept
    : NanoBrush()
{
    // The delegated constructor has already made a transparent paint, which other receives in
    // exchange.
    swap(other);
}

NanoBrush &NanoBrush::operator=(const NanoBrush &other)
{
    // The existing record is overwritten in place, so assignment allocates no new paint.
    if (this != &other) {
        *m_paint = other.paint();
        m_image = other.m_image;
    }
    return *this;
}

NanoBrush &NanoBrush::operator=(NanoBrush &&other) noexcept
{
    // The old content of this brush moves into other and lives until other is destroyed or
    // reassigned.
    swap(other);
    return *this;
}

NanoBrush::~NanoBrush() = default;

void NanoBrush::swap(NanoBrush &other) noexcept
{
    m_paint.swap(other.m_paint);
    m_image.swap(other.m_image);
}

bool NanoBrush::operator==(const NanoBrush &other) const
{
    // QImage compares pixels when two images do not share data, so equality can cost a pass over
    // the whole image.
    return m_image == other.m_image && paint() == other.paint();
}

NanoBrush NanoBrush::linearGradient(const QColor &start, const QColor &end, const QPointF &from,
                                    const QPointF &to)
{
    // The gradient is a huge box with one edge across the middle of the run. From (0,0) to
    // (100,0), d is 100, the centre lies at x = -100000 and the half height is 100050, so the edge
    // falls at x = 50 and the feather of 100 matches the run.
    const float large = 1e5f;
    const float sx = float(from.x());
    const float sy = float(from.y());
    float dx = float(to.x()) - sx;
    float dy = float(to.y()) - sy;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Points that nearly coincide have no usable direction; (0, 1) stands in and avoids a division
    // by zero.
    if (d > 0.0001f) {
        dx /= d;
        dy /= d;
    } else {
        dx = 0.0f;
        dy = 1.0f;
    }
    NanoPaint paint = gradientPaint(start, end);
    paint.xform[0] = dy;
    paint.xform[1] = -dx;
    paint.xform[2] = dx;
    paint.xform[3] = dy;
    paint.xform[4] = sx - dx * large;
    paint.xform[5] = sy - dy * large;
    paint.extent[0] = large;
    paint.extent[1] = large + d * 0.5f;
    paint.radius = 0.0f;
    paint.feather = std::max(1.0f, d);
    return NanoBrush(paint);
}

NanoBrush NanoBrush::boxGradient(const QColor &inner, const QColor &outer, const QRectF &box,
                                 double radius, double feather)
{
    NanoPaint paint = gradientPaint(inner, outer);
    // A box at (10, 20) of size 100 x 40 gets the centre (60, 40) and the half size (50, 20).
    paint.xform[4] = float(box.x() + box.width() * 0.5);
    paint.xform[5] = float(box.y() + box.height() * 0.5);
    paint.extent[0] = float(box.width() * 0.5);
    paint.extent[1] = float(box.height() * 0.5);
    paint.radius = float(radius);
    paint.feather = std::max(1.0f, float(feather));
    return NanoBrush(paint);
}

NanoBrush NanoBrush::radialGradient(const QColor &inner, const QColor &outer, const QPointF &centre,
                                    double innerRadius, double outerRadius)
{
    NanoPaint paint = gradientPaint(inner, outer);
    // A square whose corner radius equals its half size is a circle. Radii 10 and 30 give r = 20
    // and a feather of 20, a band reaching 10 to either side of r.
    const float r = float((innerRadius + outerRadius) * 0.5);
    paint.xform[4] = float(centre.x());
    paint.xform[5] = float(centre.y());
    paint.extent[0] = r;
    paint.extent[1] = r;
    paint.radius = r;
    // Equal or swapped radii give a feather of 1, not zero or a negative width.
    paint.feather = std::max(1.0f, float(outerRadius - innerRadius));
    return NanoBrush(paint);
}

NanoBrush NanoBrush::imagePattern(const QImage &image, const QRectF &part, double rotation,
                                  double opacity)
{
    const QRectF area = part.isEmpty() ? QRectF(0, 0, image.width(), image.height()) : part;
    const float angle = float(rotation) / 180.0f * 3.1415927f;
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    NanoPaint paint = NanoPaint::color(1.0f, 1.0f, 1.0f, float(opacity));
    paint.xform[0] = cs;
    paint.xform[1] = sn;
    paint.xform[2] = -sn;
    paint.xform[3] = cs;
    // Unlike the gradients, a pattern stores the area's top-left corner and full size, and the
    // rotation turns about that corner.
    paint.xform[4] = float(area.x());
    paint.xform[5] = float(area.y());
    paint.extent[0] = float(area.width());
    paint.extent[1] = float(area.height());
    paint.image = 1;
    return NanoBrush(paint, image);
}

NanoBrush NanoBrush::fromVariant(const QVariant &value)
{
    // The exact types are tested first, since the last step sees only the value's text.
    if (value.metaType().id() == kNanoBrushTypeId)
        return value.value<NanoBrush>();
    if (value.metaType().id() == QMetaType::QColor)
        return NanoBrush(value.value<QColor>());
    // Anything else is read as a colour name ("red", "#ff0000"); an unknown name gives an
    // invalid colour, which paints opaque black.
    return NanoBrush(QColor(value.toString()));
}
