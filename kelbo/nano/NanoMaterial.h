#pragma once

#include <QImage>
#include <QSGMaterial>
#include <QString>

#include <cstddef>  // for offsetof

class QQuickWindow;
class QSGTexture;

// The material of every node a NanoPainter builds: a paint (solid colour, box-distance gradient
// or image pattern) with the anti-aliasing fringe, and a composite style for blending. Two
// plain-colour materials compare equal when they send the shader the same state, so the
// renderer batches their nodes; gradients and images always compare unequal (see compare()).
class NanoMaterial : public QSGMaterial
{
public:
    // The paint part of the shader's uniform block: offsets 80 to 191 of the block.
    struct Uniforms
    {
        float paintMatrix[12];  // mat3 as three vec4 columns: inverse of the paint transform
        float innerColor[4];    // premultiplied
        float outerColor[4];    // premultiplied
        float extent[2];
        float radius;
        float feather;
        float strokeMultiply;
        float strokeThreshold;
        int type;  // 0 solid colour, 1 gradient, 2 image
        int edgeAA;
    };
    static constexpr int kUniformOffset = 80;
    static constexpr int kUniformBlockSize = 192;

    NanoMaterial();
    ~NanoMaterial() override;

    QSGMaterialType *type() const override;
    static QSGMaterialType *materialType();  // shared by all instances
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode renderMode) const override;
    int compare(const QSGMaterial *other) const override;

    // The texture made from image, or the window's blank texture for a null image or a failed
    // upload. The texture may stay null when even the blank one cannot be made.
    void setTextureImage(QQuickWindow *window, const QImage &image);
    void setTexture(QSGTexture *texture, bool owns);
    QSGTexture *texture() const { return m_texture; }
    bool ownsTexture() const { return m_ownsTexture; }
    const QImage &image() const { return m_image; }

    int compositeStyle() const { return m_compositeStyle; }
    void setCompositeStyle(int style) { m_compositeStyle = style; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Uniforms &uniforms() { return m_uniforms; }
    const Uniforms &uniforms() const { return m_uniforms; }

private:
    int m_compositeStyle = 0;
    QSGTexture *m_texture = nullptr;
    bool m_ownsTexture = false;
    QImage m_image;
    Uniforms m_uniforms{};
    QString m_name;
};

static_assert(sizeof(NanoMaterial::Uniforms) == 112);
static_assert(offsetof(NanoMaterial::Uniforms, innerColor) == 128 - NanoMaterial::kUniformOffset);
static_assert(offsetof(NanoMaterial::Uniforms, outerColor) == 144 - NanoMaterial::kUniformOffset);
static_assert(offsetof(NanoMaterial::Uniforms, extent) == 160 - NanoMaterial::kUniformOffset);
static_assert(offsetof(NanoMaterial::Uniforms, strokeMultiply) == 176 - NanoMaterial::kUniformOffset);
static_assert(offsetof(NanoMaterial::Uniforms, type) == 184 - NanoMaterial::kUniformOffset);
static_assert(offsetof(NanoMaterial::Uniforms, edgeAA) == 188 - NanoMaterial::kUniformOffset);
