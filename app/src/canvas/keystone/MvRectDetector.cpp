/*
 * Turns a request into a redrawn, straightened picture in two stages. On the main thread
 * requestUpdate() starts an asynchronous grab, whose result takeEdgeImage() stores before
 * scheduling a paint. On the render thread updatePaintNode() runs the detection on that stored
 * image, keeps the corners and rebuilds the geometry. Changing either item property only stores
 * it; a new grab needs another requestUpdate().
 */
#include "MvRectDetector.h"

#include "MvRectDetection.h"

#include <QQuickItemGrabResult>
#include <QSGSimpleTextureNode>
#include <QSGTextureProvider>

MvRectDetector::MvRectDetector(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph skips updatePaintNode(), and no detection would run.
    setFlag(ItemHasContents, true);
}

MvRectDetector::~MvRectDetector()
{
    // A grab may still be pending; its handler uses members that are about to go.
    if (m_grab)
        m_grab->disconnect(this);
}

QQuickItem *MvRectDetector::source() const
{
    return m_source;
}

void MvRectDetector::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

QQuickItem *MvRectDetector::originalImage() const
{
    return m_originalImage;
}

void MvRectDetector::setOriginalImage(QQuickItem *image)
{
    if (m_originalImage == image)
        return;
    m_originalImage = image;
    emit originalImageChanged();
}

QVariantList MvRectDetector::corners() const
{
    QVariantList points;
    for (const QPoint &corner : m_corners)
        points.append(QPointF(corner));
    return points;
}

void MvRectDetector::requestUpdate()
{
    if (!m_source) {
        fail("no edge map to search");
        return;
    }
    // Fractions are cut off: 200.7 becomes 200, and a width of 0.8 becomes 0 and fails below.
    const QSize size { int(width()), int(height()) };
    if (size.isEmpty()) {
        fail("the detector has no size");
        return;
    }
    // A newer request replaces a pending one, whose late image must not arrive after it.
    if (m_grab)
        m_grab->disconnect(this);
    m_grab = m_source->grabToImage(size);
    if (!m_grab) {
        fail("cannot grab the edge map");
        return;
    }
    // The handler captures a raw pointer: a shared one, stored in the grab's own connection, would
    // keep the grab alive through itself.
    QQuickItemGrabResult *grab = m_grab.data();
    connect(grab, &QQuickItemGrabResult::ready, this, [this, grab] {
        // Copied out first, because a failure handler may call requestUpdate() at once, which
        // replaces m_grab and can destroy this grab.
        const QImage image = grab->image();
        grab->disconnect(this);
        takeEdgeImage(image);
    });
}

void MvRectDetector::takeEdgeImage(const QImage &image)
{
    if (image.isNull()) {
        fail("the grab of the edge map is empty");
        return;
    }
    if (image == m_edgeImage)
        return;
    m_edgeImage = image;
    update();
}

void MvRectDetector::fail(const char *reason)
{
    qWarning("[FAIL] MvRectDetector: %s", reason);
    emit detectionFailed();
}

QSGTexture *MvRectDetector::pictureTexture() const
{
    if (!m_originalImage || !m_originalImage->isTextureProvider())
        return nullptr;
    // Texture providers belong to the render thread, so this is called from updatePaintNode()
    // alone.
    QSGTextureProvider *provider = m_originalImage->textureProvider();
    return provider ? provider->texture() : nullptr;
}

QSGNode *MvRectDetector::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (!m_source || m_edgeImage.isNull()) {
        delete oldNode;
        return nullptr;
    }
    QSGTexture *texture = pictureTexture();
    if (!texture) {
        delete oldNode;
        // Only this request fails: the next one grabs a new edge map.
        m_edgeImage = QImage();
        fail("no picture to draw");
        return nullptr;
    }

    auto *node = static_cast<QSGSimpleTextureNode *>(oldNode);
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setFiltering(QSGTexture::Linear);
    }
    // The node does not own the texture. This call may also reset the node's geometry, so the
    // vertices are written after it.
    node->setTexture(texture);
    node->markDirty(QSGNode::DirtyMaterial);

    const MvRectDetection detection = MvRectDetection::detect(m_edgeImage, QSize(int(width()), int(height())));
    m_corners = detection.corners;
    // detect() appends exactly four corners, in this order.
    const QPoint topLeft = m_corners[0];
    const QPoint topRight = m_corners[1];
    const QPoint bottomRight = m_corners[2];
    const QPoint bottomLeft = m_corners[3];
    const float left = float(qMin(topLeft.x(), bottomLeft.x()));
    const float top = float(qMin(topLeft.y(), topRight.y()));
    const float right = float(qMax(topRight.x(), bottomRight.x()));
    const float bottom = float(qMax(bottomRight.y(), bottomLeft.y()));

    // Texture coordinates of a corner: its place in the picture, within the texture's part of
    // its (possibly shared) texture.
    const QRectF part = texture->normalizedTextureSubRect();
    const double w = width();
    const double h = height();
    // For example, x = 50 in an item 200 wide, with a part starting at 0.5 and 0.25 wide, gives
    // 0.5 + 0.25 × 0.25 = 0.5625.
    auto texel = [&](const QPoint &corner) {
        return QPointF(part.x() + corner.x() / w * part.width(), part.y() + corner.y() / h * part.height());
    };
    const QPointF texTopLeft = texel(topLeft);
    const QPointF texBottomLeft = texel(bottomLeft);
    const QPointF texTopRight = texel(topRight);
    const QPointF texBottomRight = texel(bottomRight);

    QSGGeometry *geometry = node->geometry();
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    QSGGeometry::TexturedPoint2D *vertices = geometry->vertexDataAsTexturedPoint2D();
    // Strip order: the triangles 0-1-2 and 1-2-3 share the bottom-left to top-right diagonal.
    // Positions come from the bounding box, texture coordinates from the detected corners, and
    // this difference does the stretching.
    vertices[0].set(left, top, float(texTopLeft.x()), float(texTopLeft.y()));
    vertices[1].set(left, bottom, float(texBottomLeft.x()), float(texBottomLeft.y()));
    vertices[2].set(right, top, float(texTopRight.x()), float(texTopRight.y()));
    vertices[3].set(right, bottom, float(texBottomRight.x()), float(texBottomRight.y()));
    // The vertices were written straight into the buffer, so the scene graph has to be told.
    node->markDirty(QSGNode::DirtyGeometry);

    emit rectDetected();
    return node;
}
