#include "MvPagePicture.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qsgsoftwarerenderer_p.h>

#include <cmath>
#include <memory>

// The image node showing the picture; before each frame it has the picture repaint what changed
// in the source and hands the result to the window as a new texture.
class MvPagePictureNode : public QSGNode
{
public:
    MvPagePictureNode(MvPagePicture *picture, QQuickWindow *window)
        : m_picture(picture), m_window(window)
    {
        setFlag(UsePreprocess);
        m_image.reset(window->createImageNode());
        m_image->setOwnsTexture(true);
        // An image node is never without a texture: the first picture is painted before the
        // first frame is drawn, but the window looks at the node when it joins the tree.
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        m_image->setTexture(window->createTextureFromImage(blank));
        appendChildNode(m_image.get());
    }
    ~MvPagePictureNode() override { removeChildNode(m_image.get()); }

    void setRect(const QRectF &rect)
    {
        if (m_image->rect() != rect)
            m_image->setRect(rect);
    }

    void preprocess() override
    {
        if (!m_picture || !m_picture->paintChanges())
            return;
        const QImage &image = m_picture->image();
        if (image.isNull())
            return;
        m_image->setTexture(m_window->createTextureFromImage(image));
        m_image->setSourceRect(QRectF(QPointF(0, 0), image.size()));
        m_image->markDirty(QSGNode::DirtyMaterial);
    }

private:
    QPointer<MvPagePicture> m_picture;
    QQuickWindow *m_window;
    std::unique_ptr<QSGImageNode> m_image;
};

MvPagePicture::MvPagePicture(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

MvPagePicture::~MvPagePicture()
{
    releaseSource();
    dropRenderer();
}

void MvPagePicture::setSourceItem(QQuickItem *source)
{
    if (source == m_source)
        return;
    releaseSource();
    m_source = source;
    if (m_source) {
        // An effect's reference gives the source's nodes a root of their own, which the
        // picture's renderer draws, and hides the source in the window's own frame.
        QQuickItemPrivate::get(m_source)->refFromEffectItem(true);
    }
    m_needsPaint = true;
    update();
}

void MvPagePicture::releaseSource()
{
    if (m_source)
        QQuickItemPrivate::get(m_source)->derefFromEffectItem(true);
    m_source = nullptr;
}

void MvPagePicture::dropRenderer()
{
    delete m_renderer;
    m_renderer = nullptr;
}

void MvPagePicture::releaseResources()
{
    // The window lets go of its scene graph: the renderer goes with it and the next frame
    // paints the whole picture again.
    dropRenderer();
    m_needsPaint = true;
}

void MvPagePicture::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        dropRenderer();
        m_needsPaint = true;
    }
    QQuickItem::itemChange(change, value);
}

QSGNode *MvPagePicture::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<MvPagePictureNode *>(oldNode);
    if (!m_source || width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (m_image.size() != pixels || !qFuzzyCompare(m_image.devicePixelRatio(), ratio)) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        m_needsPaint = true;
        if (m_renderer)
            m_renderer->markDirty();
    }
    if (!node)
        node = new MvPagePictureNode(this, window());
    node->setRect(QRectF(0, 0, width(), height()));
    return node;
}

bool MvPagePicture::paintChanges()
{
    if (!m_source || m_image.isNull())
        return false;
    QSGRootNode *root = QQuickItemPrivate::get(m_source)->rootNode();
    if (!root)
        return false;
    if (!m_renderer) {
        m_renderer = new QSGSoftwareRenderer(QQuickItemPrivate::get(this)->sceneGraphRenderContext());
        m_renderer->setClearColor(Qt::transparent);
        // A change in the source's nodes (from the window's sync of this frame) is painted in
        // the same frame: the node asks before the window draws.
        connect(m_renderer, &QSGAbstractRenderer::sceneGraphChanged, this, [this] { m_needsPaint = true; },
                Qt::DirectConnection);
        m_needsPaint = true;
    }
    if (m_renderer->rootNode() != root) {
        m_renderer->setRootNode(root);
        m_renderer->markDirty();
        m_needsPaint = true;
    }
    if (!m_needsPaint)
        return false;
    m_needsPaint = false;
    m_renderer->setDevicePixelRatio(m_image.devicePixelRatio());
    m_renderer->setCurrentPaintDevice(&m_image);
    static_cast<QSGAbstractRenderer *>(m_renderer)->renderScene();
    m_renderer->setCurrentPaintDevice(nullptr);
    // Painting may have reported the nodes it updated; none of that is a new change.
    m_needsPaint = false;
    return true;
}
