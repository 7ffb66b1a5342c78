/*
 * Turns strips and triangle sets into scene graph geometry nodes, recycling what the previous
 * frame left under the root. collect() moves ownership of the old materials from the nodes to
 * m_pool and points m_cursor at the first child. A draw then takes a material from the front of
 * the pool, and an append reuses the child at the cursor or creates one; the first append of a
 * draw gives the material an owner again. finish() deletes the leftovers, while giveBackUnused()
 * restores ownership when a frame was cut short.
 */
#include "NanoNodeBuilder.h"

#include "NanoMaterial.h"
#include "NanoSoftwareNode.h"

#include <QSGGeometry>
#include <QSGGeometryNode>

#include <cstring>  // for memcmp

NanoNodeBuilder::~NanoNodeBuilder()
{
    giveBackUnused();
}

void NanoNodeBuilder::giveBackUnused()
{
    // A frame that ends without finish() (a painter deleted early, a window that went away)
    // hands the materials of the children it did not reach back to them, so that nothing
    // leaks and no node keeps a deleted material.
    if (m_current && !m_attached && !m_pool.contains(m_current))
        m_pool.prepend(m_current);
    // An attached material already belongs to a node, so only the pointer is dropped.
    m_current = nullptr;
    if (m_pool.isEmpty())
        return;
    for (QSGNode *child = m_cursor; child; child = child->nextSibling()) {
        if (child->type() != QSGNode::GeometryNodeType)
            continue;
        auto *node = static_cast<QSGGeometryNode *>(child);
        auto *material = static_cast<NanoMaterial *>(node->material());
        // removeOne() succeeds once per material, so among several nodes sharing it just one
        // becomes the owner.
        if (m_pool.removeOne(material))
            node->setFlag(QSGNode::OwnsMaterial, true);
    }
    qDeleteAll(m_pool);
    m_pool.clear();
}

void NanoNodeBuilder::collect(QSGNode *root)
{
    giveBackUnused();
    m_root = root;
    m_cursor = root ? root->firstChild() : nullptr;
    for (QSGNode *child = m_cursor; child; child = child->nextSibling()) {
        // Nodes that merely share a material lack the flag and are passed over, so the pool holds
        // each material once.
        if (child->type() != QSGNode::GeometryNodeType || !(child->flags() & QSGNode::OwnsMaterial))
            continue;
        auto *node = static_cast<QSGGeometryNode *>(child);
        node->setFlag(QSGNode::OwnsMaterial, false);
        m_pool.append(static_cast<NanoMaterial *>(node->material()));
    }
}

void NanoNodeBuilder::applyPaint(NanoMaterial *material, QQuickWindow *window,
                                 const NanoPaint &paint, const QImage &image)
{
    NanoMaterial::Uniforms &u = material->uniforms();
    for (int i = 0; i < 3; ++i) {
        // Premultiplies: (1, 0.5, 0) with alpha 0.5 becomes (0.5, 0.25, 0).
        u.innerColor[i] = paint.innerColor[i] * paint.innerColor[3];
        u.outerColor[i] = paint.outerColor[i] * paint.outerColor[3];
    }
    u.innerColor[3] = paint.innerColor[3];
    u.outerColor[3] = paint.outerColor[3];
    u.extent[0] = paint.extent[0];
    u.extent[1] = paint.extent[1];
    if (paint.image != 0) {
        u.radius = 0.0f;
        u.feather = 0.0f;
        u.type = 2;
    } else {
        u.radius = paint.radius;
        u.feather = paint.feather;
        // Compares the premultiplied colours, so red and blue that both have alpha 0 count as one
        // solid colour. Type 0 is also what lets NanoMaterial::compare() report two materials as
        // equal.
        u.type = std::memcmp(u.innerColor, u.outerColor, sizeof(u.innerColor)) != 0 ? 1 : 0;
    }

    // Inverse of the paint transform, in double; a singular one falls back to the identity.
    const float *t = paint.xform;
    float inv[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    const double det = double(t[0]) * t[3] - double(t[2]) * t[1];
    // For xform (2, 0, 0, 2, 10, 20) det is 4 and the inverse is (0.5, 0, 0, 0.5, -5, -10), which
    // takes the point (10, 20) back to (0, 0).
    if (det <= -1e-6 || det >= 1e-6) {
        const double invdet = 1.0 / det;
        inv[0] = float(t[3] * invdet);
        inv[2] = float(-t[2] * invdet);
        inv[4] = float((double(t[2]) * t[5] - double(t[3]) * t[4]) * invdet);
        inv[1] = float(-t[1] * invdet);
        inv[3] = float(t[0] * invdet);
        inv[5] = float((double(t[1]) * t[4] - double(t[0]) * t[5]) * invdet);
    }
    // Each column of three is padded to four floats, as the uniform block lays out a mat3.
    const float columns[12] = {inv[0], inv[1], 0.0f, 0.0f, inv[2], inv[3], 0.0f, 0.0f,
                               inv[4], inv[5], 1.0f, 0.0f};
    std::copy(columns, columns + 12, u.paintMatrix);

    // Also called for a null image, because a solid colour or gradient still needs the blank
    // texture bound.
    material->setTextureImage(window, image);
}

bool NanoNodeBuilder::beginDraw(const QString &name, int compositeStyle, const NanoPaint &paint,
                                const QImage &image, float fringe, float strokeWidth,
                                float threshold)
{
    // The pool keeps the order of the children, so a repaint with the same draws gets each draw's
    // former material back and an unchanged image is not uploaded again. The previous draw must
    // have been ended, since m_current is overwritten.
    m_current = m_pool.isEmpty() ? new NanoMaterial : m_pool.takeFirst();
    m_attached = false;

    NanoMaterial::Uniforms &u = m_current->uniforms();
    // A fill, whose width equals the fringe, gives 1; a stroke of width 3 with fringe 1 gives 2.
    // The fringe must not be zero.
    u.strokeMultiply = (fringe * 0.5f + strokeWidth * 0.5f) / fringe;
    u.strokeThreshold = threshold;
    u.edgeAA = m_edgeAntiAlias ? 1 : 0;
    m_current->setName(name);
    m_current->setCompositeStyle(compositeStyle);
    applyPaint(m_current, m_window, paint, image);

    if (!m_current->texture()) {
        // Binding nothing is not an option for the pipeline; the draw waits for a frame in
        // which the window can make its blank texture.
        qWarning("[FAIL] draw \"%s\" skipped: no texture can be made for its window",
                 qPrintable(name));
        m_pool.prepend(m_current);
        m_current = nullptr;
        return false;
    }
    return true;
}

void NanoNodeBuilder::endDraw()
{
    // A draw that appended nothing returns its material to the front, where the next beginDraw()
    // picks it up.
    if (m_current && !m_attached)
        m_pool.prepend(m_current);
    m_current = nullptr;
}

QSGGeometryNode *NanoNodeBuilder::appendNode(int drawingMode, int vertexCount, int indexCount)
{
    if (!m_root)
        m_root = new QSGNode;

    // Foreign children (not geometry nodes) cannot carry a draw: they are dropped, all but the
    // software painter, which paints the geometry nodes wherever it stands among them.
    while (m_cursor && m_cursor->type() != QSGNode::GeometryNodeType) {
        QSGNode *foreign = m_cursor;
        // The cursor moves on before the node is deleted, as its sibling link is gone afterwards.
        m_cursor = m_cursor->nextSibling();
        if (dynamic_cast<NanoSoftwareNode *>(foreign))
            continue;
        m_root->removeChildNode(foreign);
        delete foreign;
    }

    QSGGeometryNode *node;
    QSGGeometry *geometry;
    if (m_cursor) {
        node = static_cast<QSGGeometryNode *>(m_cursor);
        m_cursor = m_cursor->nextSibling();
        // setMaterial() deletes the old material of a node that owns it; collect() cleared that
        // flag, so the old one survives in the pool.
        node->setMaterial(m_current);
        geometry = node->geometry();
        geometry->allocate(vertexCount, indexCount);
    } else {
        // The four floats per vertex must match NVGvertex, to which the callers cast the data.
        // Indices are 32-bit because appendTriangles() writes them as unsigned int.
        geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), vertexCount,
                                   indexCount, QSGGeometry::UnsignedIntType);
        geometry->setVertexDataPattern(QSGGeometry::StaticPattern);
        geometry->setIndexDataPattern(QSGGeometry::StaticPattern);
        node = new QSGGeometryNode;
        node->setFlags(QSGNode::OwnedByParent | QSGNode::OwnsGeometry);
        node->setGeometry(geometry);
        node->setMaterial(m_current);
        m_root->appendChildNode(node);
    }
    geometry->setDrawingMode(QSGGeometry::DrawingMode(drawingMode));
    // Data with a static pattern is uploaded again only when it is marked dirty.
    geometry->markVertexDataDirty();
    if (indexCount >= 1)
        geometry->markIndexDataDirty();
    // Read before m_attached turns true: the first node of the draw becomes the owner and later
    // ones do not, so the material is deleted once.
    node->setFlag(QSGNode::OwnsMaterial, !m_attached);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    m_attached = true;
    return node;
}

void NanoNodeBuilder::appendStrips(const Run *runs, int count)
{
    if (!m_current || count <= 0)
        return;
    // Each join costs two extra vertices: runs of 4 and 6 need 4 + 6 + 2 = 12.
    int total = 2 * (count - 1);
    for (int i = 0; i < count; ++i)
        total += runs[i].count;

    QSGGeometryNode *node = appendNode(QSGGeometry::DrawTriangleStrip, total, 0);
    auto *dst = static_cast<NVGvertex *>(node->geometry()->vertexData());
    for (int r = 0; r < count; ++r) {
        const Run &run = runs[r];
        const NVGvertex *src = run.vertices;
        // A run must hold at least one vertex, because a join reads the last vertex written and
        // src[0].
        const int n = run.count;
        if (r > 0) {
            // Two degenerate vertices join this run to the previous one.
            *dst = dst[-1];
            ++dst;
            *dst++ = src[0];  // a fan's strip also starts at v0
        }
        // Five fan vertices come out as v0, v4, v1, v3, v2. The count stays n, so the total above
        // holds, and the strip covers the fan's area as long as its outline is convex.
        if (run.fan) {
            // Fan v0, v1, ... v(n-1) as the strip v0, v(n-1), v1, v(n-2), ...
            for (int i = 0; i < n; ++i)
                *dst++ = (i % 2 == 0) ? src[i / 2] : src[n - 1 - (i - 1) / 2];
        } else {
            std::copy(src, src + n, dst);
            dst += n;
        }
    }
}

void NanoNodeBuilder::appendTriangles(const NanoTriangleSet &triangles)
{
    if (!m_current)
        return;
    // Coordinates are stored flat as x, y pairs, so 8 numbers make 4 vertices. An empty set still
    // uses up a node.
    const int vertexCount = int(triangles.vertices.size() / 2);
    const int indexCount = int(triangles.indices.size());
    QSGGeometryNode *node = appendNode(QSGGeometry::DrawTriangles, vertexCount, indexCount);
    auto *dst = static_cast<NVGvertex *>(node->geometry()->vertexData());
    for (int i = 0; i < vertexCount; ++i) {
        dst[i] = NVGvertex{float(triangles.vertices[2 * i]), float(triangles.vertices[2 * i + 1]),
                           0.5f, 1.0f};
    }
    if (indexCount > 0) {
        std::copy(triangles.indices.cbegin(), triangles.indices.cend(),
                  node->geometry()->indexDataAsUInt());
    }
}

QSGNode *NanoNodeBuilder::finish()
{
    if (m_current)
        endDraw();
    // These nodes no longer own their materials, so deleting them leaves the pool intact to be
    // freed once below.
    while (m_cursor) {
        QSGNode *unused = m_cursor;
        m_cursor = m_cursor->nextSibling();
        if (dynamic_cast<NanoSoftwareNode *>(unused))
            continue;
        m_root->removeChildNode(unused);
        delete unused;
    }
    qDeleteAll(m_pool);
    m_pool.clear();
    if (m_root)
        syncSoftwareNode();
    return m_root;
}

void NanoNodeBuilder::syncSoftwareNode()
{
    NanoSoftwareNode *node = NanoSoftwareNode::find(m_root);
    if (!NanoSoftwareNode::isSoftware(m_window)) {
        if (node) {
            m_root->removeChildNode(node);
            delete node;
        }
        return;
    }
    if (!node)
        m_root->appendChildNode(new NanoSoftwareNode(m_window));
    // Runs after the leftovers are gone, so the software node sees the frame's final set of
    // children.
    NanoSoftwareNode::refresh(m_root);
}
