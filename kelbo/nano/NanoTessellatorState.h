#pragma once

#include "NanoPaint.h"

// One entry of the tessellator's state stack.
struct NanoTessellatorState
{
    NanoPaint fill = NanoPaint::color(1.0f, 1.0f, 1.0f, 1.0f);
    NanoPaint stroke = NanoPaint::color(0.0f, 0.0f, 0.0f, 1.0f);
    float strokeWidth = 1.0f;
    float miterLimit = 10.0f;
    int lineJoin = 4;  // NanoTessellator::JoinMiter
    int lineCap = 0;   // NanoTessellator::CapButt
    float xform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    const float *dashPattern = nullptr;  // the caller keeps it alive for saved states too
    int dashCount = 0;
    float dashOffset = 0.0f;
};
