#version 440
// Edges of a (greyscale, blurred) picture by the Sobel operator: opaque red where the gradient's
// length over red, green and blue exceeds `threshold`, transparent elsewhere and wherever the
// neighbourhood is not fully opaque. `w` and `h` are one pixel across and down.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float threshold;
    float w;
    float h;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 n0 = texture(source, qt_TexCoord0 + vec2(-w, -h));
    vec4 n1 = texture(source, qt_TexCoord0 + vec2(0.0, -h));
    vec4 n2 = texture(source, qt_TexCoord0 + vec2(w, -h));
    vec4 n3 = texture(source, qt_TexCoord0 + vec2(-w, 0.0));
    vec4 n4 = texture(source, qt_TexCoord0);
    vec4 n5 = texture(source, qt_TexCoord0 + vec2(w, 0.0));
    vec4 n6 = texture(source, qt_TexCoord0 + vec2(-w, h));
    vec4 n7 = texture(source, qt_TexCoord0 + vec2(0.0, h));
    vec4 n8 = texture(source, qt_TexCoord0 + vec2(w, h));

    float alpha = min(min(min(n0.a, n1.a), min(n2.a, n3.a)), min(min(n4.a, n5.a), min(min(n6.a, n7.a), n8.a)));
    if (alpha < 1.0) {
        fragColor = vec4(0.0);
        return;
    }

    vec3 horizontal = (n2.rgb + 2.0 * n5.rgb + n8.rgb) - (n0.rgb + 2.0 * n3.rgb + n6.rgb);
    vec3 vertical = (n0.rgb + 2.0 * n1.rgb + n2.rgb) - (n6.rgb + 2.0 * n7.rgb + n8.rgb);
    vec3 magnitude = sqrt(horizontal * horizontal + vertical * vertical);
    fragColor = length(magnitude) > threshold ? vec4(1.0, 0.0, 0.0, 1.0) * qt_Opacity : vec4(0.0);
}
