#version 440

layout(location = 0) in vec2 ftcoord;
layout(location = 1) in vec2 fpos;

layout(location = 0) out vec4 outColor;

// Declared identically in both stages: the GLSL back ends require one block layout.
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    mat3 paintMatrix;
    vec4 innerColor;
    vec4 outerColor;
    vec2 extent;
    float radius;
    float feather;
    float strokeMultiply;
    float strokeThreshold;
    int type;
    int edgeAA;
} ubuf;

layout(binding = 1) uniform sampler2D tex;

// Signed distance to a rounded box centred on the origin.
float sdroundrect(vec2 pt, vec2 ext, float rad)
{
    vec2 ext2 = ext - vec2(rad, rad);
    vec2 d = abs(pt) - ext2;
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - rad;
}

// Coverage across a stroke (u) and along a cap's fringe (v).
float strokeMask()
{
    return min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * ubuf.strokeMultiply) * min(1.0, ftcoord.y);
}

void main()
{
    float a;
    if (ubuf.edgeAA == 1) {
        a = strokeMask();
        if (a <= ubuf.strokeThreshold)
            discard;
        a *= ubuf.qt_Opacity;
    } else {
        a = ubuf.qt_Opacity;
    }

    if (ubuf.type == 1) {
        vec2 pt = (ubuf.paintMatrix * vec3(fpos, 1.0)).xy;
        float t = clamp((sdroundrect(pt, ubuf.extent, ubuf.radius) + ubuf.feather * 0.5) / ubuf.feather, 0.0, 1.0);
        outColor = mix(ubuf.innerColor, ubuf.outerColor, t) * a;
    } else if (ubuf.type == 2) {
        vec2 pt = (ubuf.paintMatrix * vec3(fpos, 1.0)).xy / ubuf.extent;
        outColor = texture(tex, pt) * ubuf.innerColor * a;
    } else {
        outColor = ubuf.innerColor * a;
    }
}
