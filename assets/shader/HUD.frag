#version 430 core
// Text colour with the glyph's coverage (red channel of the texture on unit 0) as alpha, for
// blending with (source alpha, one minus source alpha). The coordinates arrive centroid-sampled,
// so they stay inside the glyph's quad (see HUD.vert).
centroid in vec2 texCoord;

uniform sampler2D glyph;
uniform vec3 textColor;

out vec4 fragColour;

void main() {
    fragColour = vec4(textColor, texture(glyph, texCoord).r);
}
