#pragma once

#include "NanoMaterial.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSGRenderNode>

class QQuickWindow;
class QSGNode;

// The software scene graph draws no custom material, so the Nano geometry nodes under a root
// would stay invisible there, on screen and in every grabbed picture. This node sits beside
// them and paints what they hold with the window's QPainter: each draw's triangles, cut where
// the shader's anti-aliasing coverage falls below one half (the path's true outline), joined
// into one area and filled with the draw's paint and composite style.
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

    void render(const RenderState *state) override;
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return m_bounds; }

private:
    // One draw: its area in item coordinates and a copy of its material's paint.
    struct Area
    {
        QPainterPath path;
        NanoMaterial::Uniforms paint;
        QImage image;
        int compositeStyle = 0;
        bool antialiased = true;
        mutable QImage gradient;  // the gradient paint sampled over the area's bounds
    };

    void rebuild(const QSGNode *root);
    void paintArea(QPainter *painter, const Area &area) const;

    QQuickWindow *m_window;
    QList<Area> m_areas;
    QRectF m_bounds;
};
