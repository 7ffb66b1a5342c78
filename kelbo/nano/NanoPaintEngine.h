#pragma once

#include "NanoPainter.h"

#include <QColor>
#include <QPaintEngine>
#include <QTransform>

class QQuickItem;
class QSGNode;

// A QPainter back end that turns vector drawing into NanoPainter paths: what a QPainter draws
// on a NanoPaintDevice becomes filled and stroked geometry under the painter's root node, sharp
// at every zoom. Rectangles, points and text reach drawPath through the base class (the engine
// declares painter-path support); raster content (pixmaps, images) is dropped.
//
// Points are mapped by the engine through the painter's transform; the NanoPainter keeps the
// identity. What the engine keeps of the painter state:
//  - fills keep the path's fill rule (polygons: odd-even or winding by their mode);
//  - an ellipse under a rotating or shearing transform is drawn as the mapped ellipse outline;
//  - the painter opacity multiplies fill and stroke alpha (SVG fill-, stroke- and group
//    opacity arrive that way);
//  - a gradient brush fills with its first stop's colour, a texture brush with the brush colour;
//  - the stroke width is the pen width along the narrower axis of the transform.
// Clipping, composition modes and hints are ignored.
class NanoPaintEngine : public QPaintEngine
{
public:
    // A new direct-mode NanoPainter for `item` that reuses the children of `root`.
    NanoPaintEngine(QQuickItem *item, QSGNode *root);
    ~NanoPaintEngine() override;

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;

    using QPaintEngine::drawLines;
    void drawLines(const QLineF *lines, int lineCount) override;
    using QPaintEngine::drawEllipse;
    void drawEllipse(const QRectF &rect) override;
    void drawPath(const QPainterPath &path) override;
    using QPaintEngine::drawPolygon;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override;
    // Dropped as well, without the base's conversion into a pixmap (this runs on the render
    // thread).
    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override;
    void drawTiledPixmap(const QRectF &rect, const QPixmap &pixmap, const QPointF &offset) override;
    Type type() const override;

    NanoPainter &painter() { return m_painter; }
    // The pen width as drawn along the narrower axis of the current transform.
    double scaledWidth(double width) const;

private:
    bool drawsNothing() const { return !m_fillEnabled && !m_strokeEnabled; }
    // Fills (under `rule`) and strokes the path built since beginPath, as the state asks.
    void finish(Qt::FillRule rule, bool fillable = true);
    void addMappedPath(const QPainterPath &path);
    void applyFill();
    void applyStroke();

    NanoPainter m_painter;
    QTransform m_transform;
    double m_penWidth = 1.0;
    bool m_strokeEnabled = false;
    bool m_fillEnabled = false;
    double m_opacity = 1.0;
    QColor m_fillColor{Qt::transparent};
    QColor m_strokeColor{Qt::transparent};
};
