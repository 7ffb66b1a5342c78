#version 440

layout(location = 0) in vec4 vertex;
layout(location = 1) in vec2 tcoord;

layout(location = 0) out vec2 ftcoord;
layout(location = 1) out vec2 fpos;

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

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    ftcoord = tcoord;
    fpos = vertex.xy;
    gl_Position = ubuf.qt_Matrix * vertex;
}
