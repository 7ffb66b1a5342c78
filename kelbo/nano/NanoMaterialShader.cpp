/*
 * Gives the Qt Quick renderer the state it needs to draw a NanoMaterial. The transform and opacity
 * come from the render state, while the paint values, texture and composite style are read from
 * the material, which is not modified here. The uniform and pipeline hooks report whether they
 * changed anything, so an unchanged draw can reuse what is already set.
 */
#include "NanoMaterialShader.h"

#include "NanoMaterial.h"

#include <QSGTexture>

#include <cstring>  // for memcpy, memcmp

NanoMaterialShader::NanoMaterialShader()
{
    // Without this flag the renderer does not call updateGraphicsPipelineState(), and the
    // composite style would have no effect.
    setFlag(UpdatesGraphicsPipelineState, true);
    setShaderFileName(VertexStage, QStringLiteral(":/NanoShape/NanoShader.vert.qsb"));
    setShaderFileName(FragmentStage, QStringLiteral(":/NanoShape/NanoShader.frag.qsb"));
}

// The matrix fills bytes 0 to 63 of the block, the opacity 64 to 67 and the paint 80 to 191; bytes
// 68 to 79 are not written.
bool NanoMaterialShader::updateUniformData(RenderState &state, QSGMaterial *newMaterial,
                                           QSGMaterial *oldMaterial)
{
    QByteArray *buf = state.uniformData();
    Q_ASSERT(buf->size() >= NanoMaterial::kUniformBlockSize);
    bool changed = false;
    if (state.isMatrixDirty()) {
        const QMatrix4x4 m = state.combinedMatrix();
        std::memcpy(buf->data(), m.constData(), 64);
        changed = true;
    }
    if (state.isOpacityDirty()) {
        const float opacity = state.opacity();
        std::memcpy(buf->data() + 64, &opacity, 4);
        changed = true;
    }
    const auto *next = static_cast<NanoMaterial *>(newMaterial);
    const auto *prev = static_cast<NanoMaterial *>(oldMaterial);
    const size_t size = sizeof(NanoMaterial::Uniforms);
    // Equal paint bytes need no copy, but a matrix or opacity written above must still be
    // reported. A null old material forces the copy.
    if (prev && std::memcmp(&prev->uniforms(), &next->uniforms(), size) == 0)
        return changed;
    std::memcpy(buf->data() + NanoMaterial::kUniformOffset, &next->uniforms(), size);
    return true;
}

void NanoMaterialShader::updateSampledImage(RenderState &state, int binding, QSGTexture **texture,
                                            QSGMaterial *newMaterial, QSGMaterial *)
{
    if (binding != 1)
        return;
    QSGTexture *t = static_cast<NanoMaterial *>(newMaterial)->texture();
    // A draw without a texture is never built (see NanoNodeBuilder), so t is set here; the
    // check keeps a null from ever reaching the pipeline.
    if (!t)
        return;
    // Qt uploads an image's pixels lazily, so the upload is queued on this frame's batch before
    // the texture is bound.
    t->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
    *texture = t;
}

// The factors expect premultiplied colours, hence One rather than SrcAlpha for source-over. With
// style 6 and a source alpha of 0.25, the source adds nothing and 0.75 of the destination stays.
void NanoMaterialShader::blendFactors(int style, GraphicsPipelineState::BlendFactor *src,
                                      GraphicsPipelineState::BlendFactor *dst)
{
    using F = GraphicsPipelineState::BlendFactor;
    switch (style) {
    case 1: *src = F::DstAlpha; *dst = F::Zero; break;                    // source-in
    case 2: *src = F::OneMinusDstAlpha; *dst = F::Zero; break;            // source-out
    case 3: *src = F::DstAlpha; *dst = F::OneMinusSrcAlpha; break;        // atop
    case 4: *src = F::OneMinusDstAlpha; *dst = F::One; break;             // destination-over
    case 5: *src = F::Zero; *dst = F::SrcAlpha; break;                    // destination-in
    case 6: *src = F::Zero; *dst = F::OneMinusSrcAlpha; break;            // destination-out
    case 7: *src = F::OneMinusDstAlpha; *dst = F::SrcAlpha; break;        // destination-atop
    case 8: *src = F::One; *dst = F::One; break;                          // lighter
    case 9: *src = F::One; *dst = F::Zero; break;                         // copy
    case 10: *src = F::OneMinusDstAlpha; *dst = F::OneMinusSrcAlpha; break; // xor
    default: *src = F::One; *dst = F::OneMinusSrcAlpha; break;            // source-over
    }
}

bool NanoMaterialShader::updateGraphicsPipelineState(RenderState &, GraphicsPipelineState *ps,
                                                     QSGMaterial *newMaterial, QSGMaterial *)
{
    GraphicsPipelineState::BlendFactor src, dst;
    blendFactors(static_cast<NanoMaterial *>(newMaterial)->compositeStyle(), &src, &dst);
    // Must be computed before the assignments below overwrite the old values.
    const bool changed = !ps->blendEnable || ps->srcColor != src || ps->dstColor != dst;
    ps->blendEnable = true;
    ps->srcColor = src;
    ps->dstColor = dst;
    return changed;
}
