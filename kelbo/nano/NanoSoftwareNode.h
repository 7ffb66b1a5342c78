#pragma once

#include "NanoMaterial.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSGRenderNode>

class QPainter;
class QQuickWindow;
class QSGNode;

// The software scene graph draws no custom material, so the Nano geometry nodes under a root
// would stay invisible there, on screen and in every grabbed picture. This node sits beside
// them and paints what they hold with the window's QPainter: each draw's triangles, cut where
// the shader's anti-aliasing coverage falls below one half (the path's true outline), joined
// into one area and filled with the draw's paint and composite style.
//
// QPainter's anti-aliased fill re-reads a whole path for every strip of rows its small cell
// pool holds, so one long stroke of thousands of triangles costs quadratic time. A large area
// is therefore kept cut into tiles: each holds the triangles that reach into it, and is filled
// clipped to its pixels. A pixel's coverage only depends on the triangles that reach it, so the
// tiles paint the same pixels as one fill of the whole area would.
class NanoSoftwareNode : public QSGRenderNode
{
public:
    explicit NanoSoftwareNode(QQuickWindow *window);

    // Whether the window draws with the software scene graph.
    static bool isSoftware(const QQuickWindow *window);
    // The node under root, or null.
    static NanoSoftwareNode *find(const QSGNode *root);
    // Re-reads the Nano geometry nodes beside the node under root (after a paint or a
    // re-style) and marks it for a repaint.
    static void refresh(QSGNode *root);

    // Paints every draw with painter as it is set up (transform, clip), at opacity.
    void paint(QPainter *painter, qreal opacity) const;

    void render(const RenderState *state) override;
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return m_bounds; }

private:
    // Part of a draw's area: the covered parts of the triangles that reach into rect (grown by
    // a margin), those whose first corner lies in rect first. A null rect holds the whole area.
    struct Tile
    {
        QRectF rect;
        QPainterPath path;
        int ownElements = 0;  // the elements of the triangles first met in this tile
    };

    // One draw: its area in item coordinates and a copy of its material's paint.
    struct Area
    {
        QList<Tile> tiles;
        QRectF bounds;
        NanoMaterial::Uniforms paint;
        QImage image;
        int compositeStyle = 0;
        bool antialiased = true;
        mutable QImage gradient;  // the gradient paint sampled over the area's bounds
        mutable QPainterPath whole;  // the tiles joined again, for a painter they do not suit
    };

    void rebuild(const QSGNode *root);
    void paintArea(QPainter *painter, const Area &area) const;
    static const QPainterPath &wholePath(const Area &area);
    static bool suitsTiles(const QTransform &transform);

    QQuickWindow *m_window;
    QList<Area> m_areas;
    QRectF m_bounds;
};
