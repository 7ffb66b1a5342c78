#include "NanoMaterial.h"

#include "NanoBlankTextures.h"
#include "NanoMaterialShader.h"

#include <QQuickWindow>
#include <QSGTexture>

#include <cstring>     // for memcmp
#include <functional>  // for std::less

NanoMaterial::NanoMaterial()
{
    setFlag(Blending, true);
}

NanoMaterial::~NanoMaterial()
{
    if (m_ownsTexture)
        delete m_texture;
}

QSGMaterialType *NanoMaterial::materialType()
{
    static QSGMaterialType type;
    return &type;
}

QSGMaterialType *NanoMaterial::type() const
{
    return materialType();
}

QSGMaterialShader *NanoMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new NanoMaterialShader;
}

int NanoMaterial::compare(const QSGMaterial *other) const
{
    if (!other)
        return 1;
    if (other == this)
        return 0;
    // Materials that send the same state to the shader (blending, texture and uniform block)
    // draw alike, so the renderer may put their nodes into one batch instead of one each.
    const auto *o = static_cast<const NanoMaterial *>(other);
    if (m_compositeStyle != o->m_compositeStyle)
        return m_compositeStyle < o->m_compositeStyle ? -1 : 1;
    if (m_texture != o->m_texture)
        return std::less<const QSGTexture *>()(m_texture, o->m_texture) ? -1 : 1;
    if (const int uniforms = std::memcmp(&m_uniforms, &o->m_uniforms, sizeof(Uniforms)))
        return uniforms < 0 ? -1 : 1;
    // A gradient or an image is placed by its paint matrix in the node's own coordinates; a
    // merged batch hands the shader positions in its root's coordinates instead, so only a
    // plain colour, which ignores the position, may share a batch with another node.
    if (m_uniforms.type != 0)
        return std::less<const NanoMaterial *>()(this, o) ? -1 : 1;
    return 0;
}

void NanoMaterial::setTextureImage(QQuickWindow *window, const QImage &image)
{
    if (m_texture && m_image == image)
        return;
    if (!image.isNull() && window) {
        if (QSGTexture *texture = window->createTextureFromImage(image)) {
            setTexture(texture, true);
            m_image = image;
            return;
        }
    }
    setTexture(NanoBlankTextures::forWindow(window), false);
    m_image = QImage();
}

void NanoMaterial::setTexture(QSGTexture *texture, bool owns)
{
    if (texture == m_texture) {
        m_ownsTexture = owns;
        return;
    }
    if (m_ownsTexture)
        delete m_texture;
    m_texture = texture;
    m_ownsTexture = owns;
    m_image = QImage();
}
