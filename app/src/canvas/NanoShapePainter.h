/*
 * Exposes NanoPainter drawing to QML scripts as invokable methods covering transforms, styles,
 * path building, and stroking or filling. C++ constructs the object and a script only receives it,
 * since QML creation is blocked. Gradient and pattern methods return a QVariant, the type the two
 * style setters accept, so a script can build a paint first and apply it later. Two static helpers
 * turn loosely typed script values into points and image paths.
 */
#pragma once

#include "NanoPainter.h"

#include <QColor>
#include <QMatrix4x4>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The NanoPainter a NanoShape hands to its QML paint handler, in recording mode. The invokables
// keep their order: QML code and the method indexes rely on it.
class NanoShapePainter : public QObject, public NanoPainter
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NanoShapePainter)
    QML_UNCREATABLE("internal class")

public:
    // With the default null parent the creating C++ code owns the painter; a parent takes over its
    // deletion.
    explicit NanoShapePainter(QQuickItem *item, QObject *parent = nullptr);

    // Returned by value: a script that edits the result changes a copy and has to hand it back
    // through setTransformMatrix().
    Q_INVOKABLE QMatrix4x4 transformMatrix() const;
    Q_INVOKABLE void setTransformMatrix(const QMatrix4x4 &matrix);
    Q_INVOKABLE void resetTransform();
    // Pre and post variants exist because matrix products do not commute: moving by 10 then
    // scaling by 2 takes x = 1 to 22, the reverse order takes it to 12.
    Q_INVOKABLE void preTranslate(double x, double y);
    Q_INVOKABLE void preScale(double sx, double sy);
    Q_INVOKABLE void preRotate(double degree);
    Q_INVOKABLE void preSkewX(double degree);
    // QML finds methods by exact spelling, capital K included, so a rename breaks scripts at run
    // time, not at build time.
    Q_INVOKABLE void preSKewY(double degree);
    Q_INVOKABLE void preShear(double sh, double sv);
    Q_INVOKABLE void postTranslate(double x, double y);
    Q_INVOKABLE void postScale(double sx, double sy);
    Q_INVOKABLE void postRotate(double degree);
    Q_INVOKABLE void postSkewX(double degree);
    Q_INVOKABLE void postSKewY(double degree);
    Q_INVOKABLE void postShear(double sh, double sv);
    Q_INVOKABLE void setCompositeStyle(int op);
    Q_INVOKABLE void setCapStyle(Qt::PenCapStyle style);
    Q_INVOKABLE void setJoinStyle(Qt::PenJoinStyle style);
    Q_INVOKABLE void setMiterLimit(double limit);
    Q_INVOKABLE void setStrokeWidth(double width);
    Q_INVOKABLE void setDashOffset(double offset);
    Q_INVOKABLE void setDashPattern(const QList<qreal> &pattern);
    Q_INVOKABLE void setStrokeStyle(const QVariant &style);
    Q_INVOKABLE void setFillStyle(const QVariant &style);
    Q_INVOKABLE void beginPath();
    // Script numbers are doubles and narrow to float here: 16777217 arrives as 16777216.
    Q_INVOKABLE void moveTo(float x, float y);
    Q_INVOKABLE void lineTo(float x, float y);
    Q_INVOKABLE void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    Q_INVOKABLE void quadTo(float cx, float cy, float x, float y);
    Q_INVOKABLE void arcTo(float c1x, float c1y, float c2x, float c2y, float radius);
    Q_INVOKABLE void closeSubpath();
    Q_INVOKABLE void addArc(float cx, float cy, float radius, float angle0, float angle1,
                            bool clockwise);
    // QML picks the overload by argument count: five arguments land here, six in the one above.
    Q_INVOKABLE void addArc(float cx, float cy, float radius, float angle0, float angle1);
    Q_INVOKABLE void addRect(float x, float y, float width, float height);
    Q_INVOKABLE void addRoundedRect(float x, float y, float width, float height, float radius);
    // The radii run top then bottom, left before right, not clockwise; a clockwise list would swap
    // the two bottom corners.
    Q_INVOKABLE void addRoundedRect(float x, float y, float width, float height,
                                    float radiusTopLeft, float radiusTopRight,
                                    float radiusBottomLeft, float radiusBottomRight);
    Q_INVOKABLE void addEllipse(float centerX, float centerY, float radiusX, float radiusY);
    Q_INVOKABLE void addCircle(float centerX, float centerY, float radius);
    Q_INVOKABLE void addPolygon(const QVariant &polygon);
    Q_INVOKABLE void asInverted();
    Q_INVOKABLE void stroke();
    Q_INVOKABLE void fill();
    Q_INVOKABLE QVariant linearGradient(const QColor &startColor, const QColor &endColor,
                                        double sx, double sy, double ex, double ey);
    Q_INVOKABLE QVariant boxGradient(const QColor &innerColor, const QColor &outerColor, double bx,
                                     double by, double bw, double bh, double cornerRadius,
                                     double feather);
    Q_INVOKABLE QVariant radialGradient(const QColor &innerColor, const QColor &outerColor,
                                        double cx, double cy, double innerRadius,
                                        double outerRadius);
    // The shorter overloads drop arguments from the end, so an opacity needs a rotation, and a
    // rotation needs a part.
    Q_INVOKABLE QVariant imagePattern(const QUrl &imageUrl, const QRectF &part, double rotation,
                                      double opacity);
    Q_INVOKABLE QVariant imagePattern(const QUrl &imageUrl, const QRectF &part, double rotation);
    Q_INVOKABLE QVariant imagePattern(const QUrl &imageUrl, const QRectF &part);
    Q_INVOKABLE QVariant imagePattern(const QUrl &imageUrl);

    // The points a QML value stands for: a polygon, a point list, a list of points or a flat
    // list of numbers x0, y0, x1, y1, ... (a trailing odd number is ignored).
    static QPolygonF polygonFromVariant(const QVariant &value);
    // A local file or a "qrc" URL as a path QImage can load; empty for any other scheme.
    static QString imagePathFromUrl(const QUrl &url);
};
