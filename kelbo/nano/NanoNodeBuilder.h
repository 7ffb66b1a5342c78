#pragma once

#include "NVGvertex.h"
#include "NanoPaint.h"
#include "NanoTriangulator.h"

#include <QImage>
#include <QList>
#include <QString>

class NanoMaterial;
class QQuickWindow;
class QSGGeometryNode;
class QSGNode;

// Builds the geometry nodes of one frame under a root node, reusing the children, geometries
// and materials of the previous frame in order: a repaint with the same number of draws makes
// no node, geometry or material. Runs on the render thread (inside updatePaintNode).
//
// A draw is beginDraw, one or more append calls, endDraw. Each append makes one node; the
// first node of a draw owns the draw's material, later ones share it.
class NanoNodeBuilder
{
public:
    // A run of strip vertices; a fan is re-ordered into strip order as it is written.
    struct Run
    {
        const NVGvertex *vertices;
        int count;
        bool fan;
    };

    NanoNodeBuilder() = default;
    ~NanoNodeBuilder();
    NanoNodeBuilder(const NanoNodeBuilder &) = delete;
    NanoNodeBuilder &operator=(const NanoNodeBuilder &) = delete;

    // Makes root's children and their materials reusable for the frame that starts.
    void collect(QSGNode *root);
    QSGNode *root() const { return m_root; }

    void setWindow(QQuickWindow *window) { m_window = window; }
    void setEdgeAntiAlias(bool on) { m_edgeAntiAlias = on; }

    // False (and the draw skipped) when the material has no texture to bind.
    bool beginDraw(const QString &name, int compositeStyle, const NanoPaint &paint,
                   const QImage &image, float fringe, float strokeWidth, float threshold);
    void appendStrips(const Run *runs, int count);
    void appendTriangles(const NanoTriangleSet &triangles);
    void endDraw();

    // Ends the frame: removes the children that were not reused, deletes unused materials and
    // returns the root (null when nothing was ever drawn under a missing root).
    QSGNode *finish();

    // Writes a paint into a material's uniforms and texture.
    static void applyPaint(NanoMaterial *material, QQuickWindow *window, const NanoPaint &paint,
                           const QImage &image);

private:
    QSGGeometryNode *appendNode(int drawingMode, int vertexCount, int indexCount);
    void giveBackUnused();
    // On the software scene graph, which draws no custom material, a node that paints the
    // geometry nodes with QPainter stands beside them; elsewhere there is none.
    void syncSoftwareNode();

    QSGNode *m_root = nullptr;
    QSGNode *m_cursor = nullptr;  // next child that may be reused
    QList<NanoMaterial *> m_pool;
    NanoMaterial *m_current = nullptr;
    bool m_attached = false;
    bool m_edgeAntiAlias = true;
    QQuickWindow *m_window = nullptr;
};
