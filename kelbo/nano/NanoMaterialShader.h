#pragma once

#include <QSGMaterialShader>

// Draws a NanoMaterial: writes the uniform block, binds the paint's texture and sets the blend
// factors of the material's composite style.
class NanoMaterialShader : public QSGMaterialShader
{
public:
    NanoMaterialShader();

    bool updateUniformData(RenderState &state, QSGMaterial *newMaterial,
                           QSGMaterial *oldMaterial) override;
    void updateSampledImage(RenderState &state, int binding, QSGTexture **texture,
                            QSGMaterial *newMaterial, QSGMaterial *oldMaterial) override;
    bool updateGraphicsPipelineState(RenderState &state, GraphicsPipelineState *ps,
                                     QSGMaterial *newMaterial, QSGMaterial *oldMaterial) override;

    // Source and destination factors of a composite style; values outside 1..10 blend like
    // source-over.
    static void blendFactors(int compositeStyle, GraphicsPipelineState::BlendFactor *src,
                             GraphicsPipelineState::BlendFactor *dst);
};
