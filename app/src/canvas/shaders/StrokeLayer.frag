#version 440
// The layer of a stroke painted opaque, shown at the stroke colour's alpha: segments that cross
// inside the layer do not darken each other.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float alpha;
};
layout(binding = 1) uniform sampler2D source;
void main()
{
    fragColor = texture(source, qt_TexCoord0) * (qt_Opacity * alpha);
}
