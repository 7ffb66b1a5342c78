#pragma once

#include <cstring>  // for memcmp

// A paint as the tessellator hands it to the renderer: a colour, a box/linear/radial gradient or
// an image pattern. Plain 76-byte record; compared and copied byte for byte.
struct NanoPaint
{
    // (a, b, c, d, e, f): x' = a*x + c*y + e, y' = b*x + d*y + f; maps paint space to path space.
    float xform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    float extent[2] = {0.0f, 0.0f};  // half size of the gradient box, or size of the pattern image
    float radius = 0.0f;             // corner radius of the gradient box
    float feather = 1.0f;            // width of the gradient transition
    float innerColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // r, g, b, a, not premultiplied
    float outerColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int image = 0;                   // 0 none, 1 the brush's image

    static NanoPaint color(float r, float g, float b, float a)
    {
        NanoPaint paint;
        paint.innerColor[0] = paint.outerColor[0] = r;
        paint.innerColor[1] = paint.outerColor[1] = g;
        paint.innerColor[2] = paint.outerColor[2] = b;
        paint.innerColor[3] = paint.outerColor[3] = a;
        return paint;
    }

    friend bool operator==(const NanoPaint &a, const NanoPaint &b)
    {
        return std::memcmp(&a, &b, sizeof(NanoPaint)) == 0;
    }
};

static_assert(sizeof(NanoPaint) == 76, "NanoPaint is a packed record of 19 four-byte values");
