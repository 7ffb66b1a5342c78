#pragma once

#include "NanoBrush.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>  // for unique_ptr

class NanoPainterPrivate;
class NanoTessellator;
class QQuickItem;
class QSGNode;

// The vector painter of the canvas: path building, a painter transform, stroke settings with
// dash patterns, brushes and composite styles. Every fill() and stroke() tessellates the current
// path; the result becomes geometry nodes under one root node.
//
// Direct mode (item, root, scale): created inside the item's updatePaintNode on the render
// thread; draws build nodes at once, reusing root's children in order; end with paintNode() and
// delete the painter. Recording mode (item, scale): draws are recorded (on the GUI thread) and
// paintNode(oldNode) turns them into nodes at synchronisation.
//
// A scale of 0 takes the item's device scale from its window: a direct painter reads it once
// (it lives for one paint), a recording painter again at every reset, so that a recording made
// after a zoom is tessellated for the new on-screen size.
// Dash lengths and offset are in stroke widths.
class NanoPainter
{
public:
    NanoPainter(QQuickItem *item, QSGNode *root, float scale);
    NanoPainter(QQuickItem *item, float scale);
    virtual ~NanoPainter();
    NanoPainter(const NanoPainter &) = delete;
    NanoPainter &operator=(const NanoPainter &) = delete;

    float scaleFactor();
    static float itemDeviceScale(QQuickItem *item);
    // Whether geometry tessellated at device scale `painted` is still right at `current`: the
    // anti-aliasing fringe and the curve tolerance depend on it. A scale of 0 (nothing painted
    // yet) never matches.
    static bool isSameScale(float painted, float current);
    // Starts a new frame with default styles; the dash pattern stays but is not in force until
    // set again or a stroke width is set (see stroke()).
    void reset(QSGNode *root, bool recording);

    // Path building; points go through the painter transform.
    void beginPath(const QString &name = QString());
    void moveTo(const QPointF &point);
    void lineTo(const QPointF &point);
    void quadTo(const QPointF &control, const QPointF &end);
    void bezierTo(const QPointF &control1, const QPointF &control2, const QPointF &end);
    void arcTo(double x1, double y1, double x2, double y2, double radius);
    void addArc(double cx, double cy, double radius, double angle0, double angle1, bool clockwise);
    void addRect(const QRectF &rect);
    void addRect(double x, double y, double width, double height);
    void addRoundedRect(double x, double y, double width, double height, double radius);
    void addRoundedRect(double x, double y, double width, double height, double topLeft,
                        double topRight, double bottomLeft, double bottomRight);
    void addEllipse(double cx, double cy, double rx, double ry);
    void addEllipse(const QPointF &centre, double rx, double ry);
    void addCircle(double cx, double cy, double radius);
    void addPolygon(const QPolygonF &polygon);
    void addPath(const QPainterPath &path);
    void closeSubpath();
    void asInverted();  // the last sub-path becomes a hole

    void fill();
    // Fills the current path under `rule`, whatever its sub-paths' windings and hole marks:
    // several sub-paths (or one that crosses itself) are triangulated as one area, with the
    // anti-aliasing fringe along the area's outline only. The path stays as it was for a
    // stroke that follows.
    void fill(Qt::FillRule rule);
    void stroke();

    void setCapStyle(Qt::PenCapStyle style);
    void setJoinStyle(Qt::PenJoinStyle style);
    void setMiterLimit(double limit);
    void setStrokeWidth(double width);
    void setDashPattern(const QList<qreal> &pattern);
    void setDashOffset(double offset);
    void setStrokeStyle(const NanoBrush &brush);
    void setFillStyle(const NanoBrush &brush);
    void setCompositeStyle(int style);

    QTransform transform() const;
    void setTransform(const QTransform &transform);
    void resetTransform();
    void preTranslate(double x, double y);
    void preScale(double sx, double sy);
    void preRotate(double degree);
    void preSkewX(double degree);
    void preSKewY(double degree);
    void preShear(double sh, double sv);
    void postTranslate(double x, double y);
    void postScale(double sx, double sy);
    void postRotate(double degree);
    void postSkewX(double degree);
    void postSKewY(double degree);
    void postShear(double sh, double sv);

    // Ends the frame and returns the node to hand back from updatePaintNode. In recording mode
    // node is the item's old node, whose children are reused; in direct mode the root given at
    // construction is used (a different non-null node is deleted). Without a window the node is
    // returned unchanged.
    QSGNode *paintNode(QSGNode *node = nullptr);

    // Re-style the node named name + "_fill" / "_stroke" under root without tessellating.
    // False when there is nothing to re-style; the caller then repaints fully.
    static bool updateFillStyle(QQuickItem *item, QSGNode *root, const QString &name,
                                const NanoBrush &brush);
    static bool updateStrokeStyle(QQuickItem *item, QSGNode *root, const QString &name,
                                  const NanoBrush &brush);

    // For tests and tools: the tessellator behind the painter.
    NanoTessellator *tessellator() const;
    bool isRecording() const;
    int recordedDrawCount() const;

private:
    std::unique_ptr<NanoPainterPrivate> d;
};
