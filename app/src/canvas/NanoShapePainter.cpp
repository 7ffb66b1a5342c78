/*
 * Gives QML paint handlers a scriptable face for NanoPainter. The methods convert script-friendly
 * arguments (separate numbers, variants, URLs, 4x4 matrices) to the types the base class takes,
 * and the base does the drawing work. The gradient and pattern methods draw nothing: they return a
 * style in a variant, which the handler then passes to setFillStyle() or setStrokeStyle().
 * NanoShape resets its painter and emits paint with it, so a handler sets up its state and paths
 * anew at each paint.
 */
#include "NanoShapePainter.h"

#include <QImage>

NanoShapePainter::NanoShapePainter(QQuickItem *item, QObject *parent)
    : QObject(parent)
    , NanoPainter(item, 0.0f)
{
}

// QML has a matrix4x4 type, so the 2D transform is widened to one on the way out and narrowed in
// the setter.
QMatrix4x4 NanoShapePainter::transformMatrix() const { return QMatrix4x4(transform()); }

void NanoShapePainter::setTransformMatrix(const QMatrix4x4 &matrix)
{
    // toTransform() drops the third row and column, so any z part of the matrix is lost and does
    // not read back.
    setTransform(matrix.toTransform());
}

// The explicit NanoPainter:: matters in these forwards: where the signatures are the same, an
// unqualified call would call the method itself without end.
void NanoShapePainter::resetTransform() { NanoPainter::resetTransform(); }
void NanoShapePainter::preTranslate(double x, double y) { NanoPainter::preTranslate(x, y); }
void NanoShapePainter::preScale(double sx, double sy) { NanoPainter::preScale(sx, sy); }
void NanoShapePainter::preRotate(double degree) { NanoPainter::preRotate(degree); }
void NanoShapePainter::preSkewX(double degree) { NanoPainter::preSkewX(degree); }
// The base spells this name with the same capital K, as it does postSKewY(), so both sides must be
// renamed together.
void NanoShapePainter::preSKewY(double degree) { NanoPainter::preSKewY(degree); }
void NanoShapePainter::preShear(double sh, double sv) { NanoPainter::preShear(sh, sv); }
void NanoShapePainter::postTranslate(double x, double y) { NanoPainter::postTranslate(x, y); }
void NanoShapePainter::postScale(double sx, double sy) { NanoPainter::postScale(sx, sy); }
void NanoShapePainter::postRotate(double degree) { NanoPainter::postRotate(degree); }
void NanoShapePainter::postSkewX(double degree) { NanoPainter::postSkewX(degree); }
void NanoShapePainter::postSKewY(double degree) { NanoPainter::postSKewY(degree); }
void NanoShapePainter::postShear(double sh, double sv) { NanoPainter::postShear(sh, sv); }
// Takes a plain int so that a handler can pass a value such as NanoShape.CompositeXor, which is
// 10. The number goes on as given.
void NanoShapePainter::setCompositeStyle(int op) { NanoPainter::setCompositeStyle(op); }
void NanoShapePainter::setCapStyle(Qt::PenCapStyle style) { NanoPainter::setCapStyle(style); }
void NanoShapePainter::setJoinStyle(Qt::PenJoinStyle style) { NanoPainter::setJoinStyle(style); }
void NanoShapePainter::setMiterLimit(double limit) { NanoPainter::setMiterLimit(limit); }
void NanoShapePainter::setStrokeWidth(double width) { NanoPainter::setStrokeWidth(width); }
void NanoShapePainter::setDashOffset(double offset) { NanoPainter::setDashOffset(offset); }

void NanoShapePainter::setDashPattern(const QList<qreal> &pattern)
{
    NanoPainter::setDashPattern(pattern);
}

// A variant because a style may be a NanoBrush from the gradient methods or a plain colour, such
// as the fallback of imagePattern(); NanoBrush::fromVariant() makes one brush type of them.
// setFillStyle() works the same way.
void NanoShapePainter::setStrokeStyle(const QVariant &style)
{
    NanoPainter::setStrokeStyle(NanoBrush::fromVariant(style));
}

void NanoShapePainter::setFillStyle(const QVariant &style)
{
    NanoPainter::setFillStyle(NanoBrush::fromVariant(style));
}

void NanoShapePainter::beginPath() { NanoPainter::beginPath(QString()); }
void NanoShapePainter::moveTo(float x, float y) { NanoPainter::moveTo(QPointF(x, y)); }
void NanoShapePainter::lineTo(float x, float y) { NanoPainter::lineTo(QPointF(x, y)); }

void NanoShapePainter::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    NanoPainter::bezierTo(QPointF(c1x, c1y), QPointF(c2x, c2y), QPointF(x, y));
}

void NanoShapePainter::quadTo(float cx, float cy, float x, float y)
{
    NanoPainter::quadTo(QPointF(cx, cy), QPointF(x, y));
}

void NanoShapePainter::arcTo(float c1x, float c1y, float c2x, float c2y, float radius)
{
    NanoPainter::arcTo(c1x, c1y, c2x, c2y, radius);
}

void NanoShapePainter::closeSubpath() { NanoPainter::closeSubpath(); }

void NanoShapePainter::addArc(float cx, float cy, float radius, float angle0, float angle1,
                              bool clockwise)
{
    NanoPainter::addArc(cx, cy, radius, angle0, angle1, clockwise);
}

// The short form goes clockwise, the same as passing true as the sixth argument above.
void NanoShapePainter::addArc(float cx, float cy, float radius, float angle0, float angle1)
{
    NanoPainter::addArc(cx, cy, radius, angle0, angle1, true);
}

void NanoShapePainter::addRect(float x, float y, float width, float height)
{
    NanoPainter::addRect(x, y, width, height);
}

void NanoShapePainter::addRoundedRect(float x, float y, float width, float height, float radius)
{
    NanoPainter::addRoundedRect(x, y, width, height, radius);
}

// The corners come row by row, top left, top right, bottom left, bottom right, and not in a circle
// around the rectangle. A caller who lists them clockwise swaps the two bottom radii.
void NanoShapePainter::addRoundedRect(float x, float y, float width, float height,
                                      float radiusTopLeft, float radiusTopRight,
                                      float radiusBottomLeft, float radiusBottomRight)
{
    NanoPainter::addRoundedRect(x, y, width, height, radiusTopLeft, radiusTopRight,
                                radiusBottomLeft, radiusBottomRight);
}

// Takes the centre and two radii, unlike addRect(), which takes a corner and a size.
void NanoShapePainter::addEllipse(float centerX, float centerY, float radiusX, float radiusY)
{
    NanoPainter::addEllipse(centerX, centerY, radiusX, radiusY);
}

void NanoShapePainter::addCircle(float centerX, float centerY, float radius)
{
    NanoPainter::addCircle(centerX, centerY, radius);
}

// Accepts four forms: a QPolygonF, a QList<QPointF>, a variant list of points and a flat list of
// alternating x and y numbers. The typed forms are tested first, as they need no
// element-by-element conversion. A value that does not convert to a list gives an empty polygon.
QPolygonF NanoShapePainter::polygonFromVariant(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QPolygonF)
        return value.value<QPolygonF>();
    if (value.metaType() == QMetaType::fromType<QList<QPointF>>())
        return QPolygonF(value.value<QList<QPointF>>());

    const QVariantList list = value.toList();
    QPolygonF points;
    // The first element decides for the whole list. A later element that does not convert to a
    // point becomes (0, 0).
    if (!list.isEmpty() && list.first().metaType().id() == QMetaType::QPointF) {
        for (const QVariant &item : list)
            points.append(item.toPointF());
        return points;
    }
    // The list [0, 0, 10, 0, 10, 10] gives three points. The test on i + 1 drops an unpaired last
    // number, so [0, 0, 10, 0, 5] gives two, and it keeps an empty list from being read.
    for (qsizetype i = 0; i + 1 < list.size(); i += 2)
        points.append(QPointF(list.at(i).toDouble(), list.at(i + 1).toDouble()));
    return points;
}

void NanoShapePainter::addPolygon(const QVariant &polygon)
{
    NanoPainter::addPolygon(polygonFromVariant(polygon));
}

void NanoShapePainter::asInverted() { NanoPainter::asInverted(); }
void NanoShapePainter::stroke() { NanoPainter::stroke(); }
void NanoShapePainter::fill() { NanoPainter::fill(); }

// Wrapped in a variant so that a handler can hold the brush and use it for several fills or
// strokes.
QVariant NanoShapePainter::linearGradient(const QColor &startColor, const QColor &endColor,
                                          double sx, double sy, double ex, double ey)
{
    return QVariant::fromValue(
        NanoBrush::linearGradient(startColor, endColor, QPointF(sx, sy), QPointF(ex, ey)));
}

QVariant NanoShapePainter::boxGradient(const QColor &innerColor, const QColor &outerColor,
                                       double bx, double by, double bw, double bh,
                                       double cornerRadius, double feather)
{
    // The last two numbers of the rectangle are its width and height, not its far corner: 10, 10,
    // 80, 40 ends at (90, 50).
    return QVariant::fromValue(NanoBrush::boxGradient(innerColor, outerColor,
                                                      QRectF(bx, by, bw, bh), cornerRadius,
                                                      feather));
}

QVariant NanoShapePainter::radialGradient(const QColor &innerColor, const QColor &outerColor,
                                          double cx, double cy, double innerRadius,
                                          double outerRadius)
{
    return QVariant::fromValue(NanoBrush::radialGradient(innerColor, outerColor, QPointF(cx, cy),
                                                         innerRadius, outerRadius));
}

// Maps a URL to a path that QImage can open. A file URL gives its local path; qrc:/a.png and
// qrc:a.png both give :/a.png, the slash being added when it is absent. Other schemes, such as
// http, give an empty string, so nothing is fetched over the network.
QString NanoShapePainter::imagePathFromUrl(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc")) {
        const QString path = url.path();
        return path.startsWith(QLatin1Char('/')) ? QLatin1Char(':') + path
                                                 : QStringLiteral(":/") + path;
    }
    return QString();
}

QVariant NanoShapePainter::imagePattern(const QUrl &imageUrl, const QRectF &part, double rotation,
                                        double opacity)
{
    const QString path = imagePathFromUrl(imageUrl);
    // Reads and decodes the image at each call, on the calling thread. A handler that calls this
    // at every paint pays that cost every time.
    const QImage image = path.isEmpty() ? QImage() : QImage(path);
    // An empty path and an unreadable image both end here. Black is returned as a colour and not
    // as a brush, so the shape still gets a visible fill or stroke.
    if (image.isNull())
        return QVariant::fromValue(QColor(Qt::black));
    return QVariant::fromValue(NanoBrush::imagePattern(image, part, rotation, opacity));
}

// The shorter overloads fill in the arguments left out and end in the full one: opacity 1.0, then
// rotation 0, then a null part rectangle.
QVariant NanoShapePainter::imagePattern(const QUrl &imageUrl, const QRectF &part, double rotation)
{
    return imagePattern(imageUrl, part, rotation, 1.0);
}

QVariant NanoShapePainter::imagePattern(const QUrl &imageUrl, const QRectF &part)
{
    return imagePattern(imageUrl, part, 0.0, 1.0);
}

QVariant NanoShapePainter::imagePattern(const QUrl &imageUrl)
{
    return imagePattern(imageUrl, QRectF(), 0.0, 1.0);
}
